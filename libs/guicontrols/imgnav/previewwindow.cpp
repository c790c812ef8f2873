#include "guicontrols/imgnav/previewwindow.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "guicontrols/imgnav/handcursors.h"
#include "guicontrols/imgnav/selectionhandles.h"
#include "guicontrols/imgnav/selectionrectview.h"
#include "guicontrols/imgnav/wximagenavigator.h"
#include "vex/drawwindow.h"
#include "vex/veximage.h"

wxBEGIN_EVENT_TABLE(PreviewWindow, wxControl) EVT_PAINT(PreviewWindow::OnPaint)
    EVT_ERASE_BACKGROUND(PreviewWindow::OnEraseBackground) EVT_SIZE(PreviewWindow::OnSize)
        EVT_MOUSE_EVENTS(PreviewWindow::OnMouse) EVT_MOUSE_CAPTURE_LOST(PreviewWindow::OnCaptureLost)
            EVT_CHAR(PreviewWindow::OnChar) EVT_IDLE(PreviewWindow::OnIdle) wxEND_EVENT_TABLE()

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
    ClearSelection();
    m_owner = nullptr;
    m_image = nullptr;
}

void PreviewWindow::SetImage(const vex::VexImage* image)
{
    m_image = image;
    if (!image && m_selection)
        m_selection->Clear();
    // Painted now, through the paint handler: the picture must follow the
    // hand while a drag keeps the event queue busy.
    Refresh(false);
    Update();
}

void PreviewWindow::SetSelectionMode(bool selection)
{
    m_selectionMode = selection;
    m_spaceHand = 0;
    if (selection)
        ShowHandleCursor(ScreenToClient(wxGetMousePosition()));
    else
        SetCursor(OpenHandCursor());
}

// ---- The selection

dmSelectionRectView& PreviewWindow::GetSelectionView()
{
    if (!m_selection)
        m_selection = std::make_unique<dmSelectionRectView>(*this);
    return *m_selection;
}

bool PreviewWindow::HasSelection() const
{
    return m_selection && m_selection->HasSelection();
}

vex::SelectionRect PreviewWindow::GetSelection() const
{
    return m_selection ? m_selection->GetSelection() : vex::SelectionRect::EmptyInPixels();
}

void PreviewWindow::SetSelection(const vex::FloatRect& sourceRect)
{
    if (!m_selection && !(sourceRect.width > 0.0f && sourceRect.height > 0.0f))
        return;
    GetSelectionView().SetSelection(sourceRect);
    Refresh(false);
}

void PreviewWindow::ClearSelection()
{
    if (!HasSelection() && !IsSelectionDragging())
        return;
    if (HasCapture())
        ReleaseMouse();
    m_selection->Clear();
    Refresh(false);
}

bool PreviewWindow::IsSelectionDragging() const
{
    return m_selection && m_selection->IsDragging();
}

void PreviewWindow::ShowHandleCursor(const wxPoint& point)
{
    const int handle = m_selection ? m_selection->HitTest(vex::IntPoint(point.x, point.y)) : kHandleOutside;
    SetCursor(wxCursor(SelectionHandleCursor(handle)));
}

void PreviewWindow::OnEraseBackground(wxEraseEvent& /*event*/) {}

void PreviewWindow::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxRect box = GetUpdateRegion().GetBox();
    const vex::IntRect area(box.x, box.y, box.width, box.height);
    int imageWidth = 0, imageHeight = 0;
    if (m_image && m_image->HasPixels()) {
        if (HasSelection()) {
            // The outline goes into a copy: the view image is the model's.
            vex::VexImage marked(*m_image, true);
            m_selection->Draw(marked);
            vex::DrawVexImage(marked, dc, area);
        } else {
            vex::DrawVexImage(*m_image, dc, area);
        }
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
        // The mouse belongs to the selection unless Space is held (then it
        // pans); a drag keeps going the way it began.
        if (IsSelectionDragging() || (!wxGetKeyState(WXK_SPACE) && m_spaceHand != 2)) {
            m_spaceHand = 0;
            HandleSelectionMouse(event);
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
    if (m_selectionMode && m_spaceHand == 0)
        ShowHandleCursor(ScreenToClient(wxGetMousePosition()));
    else
        SetCursor(OpenHandCursor());
}

void PreviewWindow::HandleSelectionMouse(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    dmSelectionRectView& selection = GetSelectionView();
    if (event.LeftDown()) {
        // Escape must reach this window to clear what is drawn here.
        SetFocus();
        if (!HasCapture())
            CaptureMouse();
        selection.BeginDrag(vex::IntPoint(point.x, point.y));
        if (selection.GetDragMode() == kDragNew)
            SetCursor(wxCursor(SelectionHandleCursor(kHandleBottomRight)));
        Refresh(false);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        EndSelectionDrag(point);
    } else if (event.Dragging() && HasCapture() && selection.IsDragging()) {
        selection.DragTo(vex::IntPoint(point.x, point.y));
        Refresh(false);
    } else if (event.Moving()) {
        ShowHandleCursor(point);
    }
}

void PreviewWindow::EndSelectionDrag(const wxPoint& point)
{
    if (!IsSelectionDragging())
        return;
    m_selection->EndDrag(vex::IntPoint(point.x, point.y));
    Refresh(false);
    if (m_owner)
        m_owner->UpdateToolWindow();
    ShowHandleCursor(point);
}

void PreviewWindow::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Another window took the mouse (a dialog, the window manager): the
    // drag ends as if the button had been released.
    if (IsSelectionDragging())
        EndSelectionDrag(ScreenToClient(wxGetMousePosition()));
    else
        EndPan();
}

void PreviewWindow::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && HasSelection()) {
        ClearSelection();
        if (m_owner)
            m_owner->UpdateToolWindow();
        return;
    }
    event.Skip();
}

void PreviewWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Holding Space over the selection offers the hand; letting go gives
    // the handle cursor back. Not while any drag runs.
    if (!m_selectionMode || IsSelectionDragging() || m_spaceHand == 2)
        return;
    const bool space = wxGetKeyState(WXK_SPACE);
    if (space && m_spaceHand == 0) {
        m_spaceHand = 1;
        SetCursor(OpenHandCursor());
    } else if (!space && m_spaceHand == 1) {
        m_spaceHand = 0;
        ShowHandleCursor(ScreenToClient(wxGetMousePosition()));
    }
}
