#include "guicontrols/imgnav/previewwindow.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "guicontrols/imgnav/handcursors.h"
#include "guicontrols/imgnav/wximagenavigator.h"
#include "vex/drawwindow.h"
#include "vex/veximage.h"

wxBEGIN_EVENT_TABLE(PreviewWindow, wxControl) EVT_PAINT(PreviewWindow::OnPaint)
    EVT_ERASE_BACKGROUND(PreviewWindow::OnEraseBackground) EVT_SIZE(PreviewWindow::OnSize)
        EVT_MOUSE_EVENTS(PreviewWindow::OnMouse) EVT_MOUSE_CAPTURE_LOST(PreviewWindow::OnCaptureLost)
            EVT_CHAR(PreviewWindow::OnChar) wxEND_EVENT_TABLE()

                PreviewWindow::PreviewWindow(wxImageNavigator* owner, wxWindow* parent)
    : m_owner(owner)
{
    // The whole client area is painted from the view image: no background
    // erase, so the picture does not flicker while it is panned.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
           wxSUNKEN_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, wxDefaultValidator,
           wxString::FromUTF8("control"));
}

PreviewWindow::~PreviewWindow()
{
    if (HasCapture())
        ReleaseMouse();
}

void PreviewWindow::Detach()
{
    m_owner = nullptr;
    m_image = nullptr;
}

void PreviewWindow::SetImage(const vex::VexImage* image)
{
    m_image = image;
    // Painted now, through the paint handler: the picture must follow the
    // hand while a drag keeps the event queue busy.
    Refresh(false);
    Update();
}

void PreviewWindow::SetSelectionMode(bool selection)
{
    m_selectionMode = selection;
    SetCursor(selection ? wxCursor(wxCURSOR_ARROW) : OpenHandCursor());
}

void PreviewWindow::OnEraseBackground(wxEraseEvent& /*event*/) {}

void PreviewWindow::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxRect box = GetUpdateRegion().GetBox();
    const vex::IntRect area(box.x, box.y, box.width, box.height);
    int imageWidth = 0, imageHeight = 0;
    if (m_image && m_image->HasPixels()) {
        vex::DrawVexImage(*m_image, dc, area);
        imageWidth = m_image->GetWidth();
        imageHeight = m_image->GetHeight();
    }
    // Whatever the picture does not cover (a size the navigator ignored,
    // or no picture yet) gets the window's colour, not stale pixels.
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    if (client.x > imageWidth)
        dc.DrawRectangle(imageWidth, 0, client.x - imageWidth, client.y);
    if (client.y > imageHeight)
        dc.DrawRectangle(0, imageHeight, imageWidth, client.y - imageHeight);
}

bool PreviewWindow::PassesSize(int lastWidth, int lastHeight, int width, int height)
{
    if (width < 1 || height < 1 || (width == lastWidth && height == lastHeight))
        return false;
    return !(std::abs(width - lastWidth) == 1 && std::abs(height - lastHeight) == 1);
}

void PreviewWindow::HandleSize(int width, int height)
{
    const bool passes = PassesSize(m_lastWidth, m_lastHeight, width, height);
    m_lastWidth = width;
    m_lastHeight = height;
    if (passes && m_owner)
        m_owner->SetViewSize(uint32_t(width), uint32_t(height));
}

void PreviewWindow::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    HandleSize(client.x, client.y);
    event.Skip();
}

void PreviewWindow::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!m_owner || !m_owner->IsReady())
        return;
    if (m_selectionMode) {
        // The selection itself is not built; Space-dragging still pans.
        if (!wxGetKeyState(WXK_SPACE) && m_spaceHand != 2) {
            m_spaceHand = 0;
            return;
        }
        if (m_spaceHand == 0)
            m_spaceHand = 1;
    }
    if (event.LeftDown()) {
        if (m_spaceHand == 1)
            m_spaceHand = 2;
        if (!HasCapture())
            CaptureMouse();
        SetCursor(ClosedHandCursor());
        m_owner->BeginDrag(event.GetX(), event.GetY(), true);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        EndPan();
    } else if (event.Dragging() && HasCapture()) {
        m_owner->DragTo(event.GetX(), event.GetY());
    }
}

void PreviewWindow::EndPan()
{
    if (m_owner)
        m_owner->EndDrag();
    if (m_spaceHand != 0)
        m_spaceHand = 1;
    SetCursor(m_selectionMode && m_spaceHand == 0 ? wxCursor(wxCURSOR_ARROW) : OpenHandCursor());
}

void PreviewWindow::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Another window took the mouse (a dialog, the window manager): the
    // drag ends as if the button had been released.
    EndPan();
}

void PreviewWindow::OnChar(wxKeyEvent& event)
{
    // Escape would clear a selection; there is none to clear here.
    event.Skip();
}
