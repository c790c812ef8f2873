/*
 * Connects the navigator to its wx windows. The scroll bars turn a scroll position into a relative
 * centre and are set back from the visible rectangle. The overview box paints the image it is
 * given and forwards left-button presses, drags and releases as box drags to its owner. Both hold
 * a plain owner pointer; Detach on the box clears it and the image, after which mouse events do
 * nothing and painting only clears.
 */
#include "guicontrols/imgnav/navigatorwindows.h"

#include <wx/dcclient.h>

#include "vex/drawwindow.h"
#include "vex/veximage.h"

// ---- Scroll bars

wxBEGIN_EVENT_TABLE(wxImageNavigator::ScrollBar, wxScrollBar)
    EVT_SCROLL(wxImageNavigator::ScrollBar::OnScroll) EVT_SET_FOCUS(wxImageNavigator::ScrollBar::OnSetFocus)
        wxEND_EVENT_TABLE()

            wxImageNavigator::ScrollBar::ScrollBar(wxImageNavigator* owner, wxWindow* parent, long style,
                                                   const wxSize& size)
    : wxScrollBar(parent, wxID_ANY, wxDefaultPosition, size, style, wxDefaultValidator,
                  wxString::FromUTF8("scrollBar")),
      m_owner(owner)
{}

wxImageNavigator::ScrollBar::~ScrollBar() {}

double wxImageNavigator::ScrollBar::CentreFor(int position, int thumbSize, int range)
{
    // Scroll units are zoomed output pixels, so the middle of the thumb over the range is the
    // relative centre: position 100, thumb 200, range 1000 gives (100 + 100) / 1000 = 0.2; an odd
    // thumb loses its half pixel.
    return double(thumbSize / 2 + position) / double(range);
}

void wxImageNavigator::ScrollBar::OnScroll(wxScrollEvent& event)
{
    const int range = GetRange();
    // A zero range would divide by zero in CentreFor.
    if (!m_owner || range <= 0)
        return;
    const double centre = CentreFor(event.GetPosition(), GetThumbSize(), range);
    // The -1 leaves the other axis's centre as it is.
    if (event.GetOrientation() == wxHORIZONTAL)
        m_owner->SetCentre(centre, -1.0);
    else
        m_owner->SetCentre(-1.0, centre);
}

void wxImageNavigator::ScrollBar::OnSetFocus(wxFocusEvent& /*event*/) {}

void wxImageNavigator::UpdateScrollBars()
{
    if (!m_horizontalBar || !m_verticalBar)
        return;
    const vex::FloatRect r = GetVisibleRect(kSpaceRelative);
    const float zoom = float(GetZoom());
    uint32_t outputWidth = 0, outputHeight = 0, viewWidth = 0, viewHeight = 0;
    GetOutputSize(outputWidth, outputHeight);
    GetViewSize(viewWidth, viewHeight);
    // Position is the left edge of the visible part in zoomed pixels, thumb and page are the view
    // width, range the zoomed output: output 2000, zoom 0.5, r.x 0.25 gives position 250 of range
    // 1000.
    m_horizontalBar->SetScrollbar(int(float(outputWidth) * r.x * zoom), int(viewWidth),
                                  int(zoom * float(outputWidth)), int(viewWidth), true);
    m_verticalBar->SetScrollbar(int(float(outputHeight) * r.y * zoom), int(viewHeight),
                                int(zoom * float(outputHeight)), int(viewHeight), true);
}

// ---- Overview box

wxBEGIN_EVENT_TABLE(wxImageNavigator::NavigationWindow, wxControl)
    EVT_PAINT(wxImageNavigator::NavigationWindow::OnPaint)
        EVT_ERASE_BACKGROUND(wxImageNavigator::NavigationWindow::OnEraseBackground)
            EVT_MOUSE_EVENTS(wxImageNavigator::NavigationWindow::OnMouse)
                EVT_MOUSE_CAPTURE_LOST(wxImageNavigator::NavigationWindow::OnCaptureLost) wxEND_EVENT_TABLE()

                    wxImageNavigator::NavigationWindow::NavigationWindow(wxImageNavigator* owner,
                                                                         wxWindow* parent, const wxSize& size)
    : m_owner(owner)
{
    // With the empty erase handler, OnPaint alone fills the window, so nothing flickers between
    // erase and draw.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, size, wxSUNKEN_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL,
           wxDefaultValidator, wxString::FromUTF8("control"));
    SetMinSize(size);
    SetCursor(wxCursor(wxCURSOR_SIZING));
}

wxImageNavigator::NavigationWindow::~NavigationWindow()
{
    if (HasCapture())
        ReleaseMouse();
}

void wxImageNavigator::NavigationWindow::Detach()
{
    m_owner = nullptr;
    m_image = nullptr;
}

void wxImageNavigator::NavigationWindow::SetImage(const vex::VexImage* image)
{
    // The image is not owned; Update paints it now rather than at the next idle time.
    m_image = image;
    Refresh(false);
    Update();
}

void wxImageNavigator::NavigationWindow::OnEraseBackground(wxEraseEvent& /*event*/) {}

void wxImageNavigator::NavigationWindow::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    if (m_image && m_image->HasPixels()) {
        // Only the bounding box of the damaged area is drawn again.
        const wxRect box = GetUpdateRegion().GetBox();
        vex::DrawVexImage(*m_image, dc, vex::IntRect(box.x, box.y, box.width, box.height));
    } else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
}

void wxImageNavigator::NavigationWindow::OnMouse(wxMouseEvent& event)
{
    // Skipped so the window's default mouse handling still runs.
    event.Skip();
    if (!m_owner || !m_image)
        return;
    if (event.LeftDown()) {
        // Capture keeps drag events coming while the mouse is outside the box.
        if (!HasCapture())
            CaptureMouse();
        m_owner->BeginDrag(event.GetX(), event.GetY(), false);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        m_owner->EndDrag();
    } else if (event.Dragging() && HasCapture()) {
        m_owner->DragTo(event.GetX(), event.GetY());
    }
}

void wxImageNavigator::NavigationWindow::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // A lost capture means no LeftUp will arrive, so the drag ends here.
    if (m_owner)
        m_owner->EndDrag();
}
