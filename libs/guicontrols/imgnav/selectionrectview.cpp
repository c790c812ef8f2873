/*
 * Keeps one selection rectangle in source pixels and turns mouse events into changes of it.
 * BeginDrag chooses a new rectangle, a resize or a move by the handle under the point. DragTo
 * passes the mouse offset in source pixels to DragSelection, and EndDrag drops a click or an empty
 * rectangle. View-space answers (GetViewRect, HitTest) are converted through the owning navigator
 * on each call and are empty while it is missing or not ready. A timer asks for repaints while a
 * selection exists, and Draw steps the dash phase before drawing the ants and, outside a drag, the
 * handles.
 */
#include "guicontrols/imgnav/selectionrectview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <wx/log.h>

#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/selectionhandles.h"
#include "guicontrols/imgnav/wximagenavigator.h"
#include "vex/veximage.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;
// Dashes: kDashLength dark pixels in every kDashPeriod.
constexpr int kDashPeriod = 8;
constexpr int kDashLength = 4;

// Clips to the image, so outline and handle pixels past the view's edge are dropped, not written
// out of range.
void PutPixel(vex::VexImage& image, int x, int y, uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight())
        image.SetPixelARGB(x, y, argb);
}

}  // namespace

// The timer is owned by this handler, so its ticks reach OnTimer through this Bind.
dmSelectionRectView::dmSelectionRectView(PreviewWindow& window) : m_window(window), m_timer(this)
{
    Bind(wxEVT_TIMER, &dmSelectionRectView::OnTimer, this);
}

dmSelectionRectView::~dmSelectionRectView()
{
    m_timer.Stop();
}

wxImageNavigator* dmSelectionRectView::Navigator() const
{
    return m_window.GetOwner();
}

// ---- The rectangle

void dmSelectionRectView::SetSelection(const vex::FloatRect& sourceRect)
{
    // The negated test also sends NaN sizes to Clear, not only zero or negative ones.
    if (!(sourceRect.width > 0.0f && sourceRect.height > 0.0f)) {
        Clear();
        return;
    }
    m_selection = vex::SelectionRect::FromPixels(sourceRect);
    SetAnimated(true);
}

void dmSelectionRectView::Clear()
{
    m_selection = vex::SelectionRect::EmptyInPixels();
    m_dragMode = kDragNone;
    m_handle = kHandleOutside;
    SetAnimated(false);
}

vex::IntRect dmSelectionRectView::GetViewRect() const
{
    const wxImageNavigator* navigator = Navigator();
    if (!HasSelection() || !navigator || !navigator->IsReady())
        return vex::IntRect(0, 0, 0, 0);
    return ToIntRect(navigator->ConvertRect(m_selection.Rect(), kSpaceSource, kSpaceView));
}

int dmSelectionRectView::HitTest(const vex::IntPoint& viewPoint) const
{
    if (!HasSelection())
        return kHandleOutside;
    return SelectionHandleAt(GetViewRect(), viewPoint);
}

vex::DoublePoint dmSelectionRectView::ToSource(const vex::IntPoint& viewPoint) const
{
    const wxImageNavigator* navigator = Navigator();
    if (!navigator)
        return {0.0, 0.0};
    return navigator->ConvertPoint(vex::DoublePoint(viewPoint.x, viewPoint.y), kSpaceView, kSpaceSource);
}

// ---- Dragging

void dmSelectionRectView::BeginDrag(const vex::IntPoint& viewPoint)
{
    const wxImageNavigator* navigator = Navigator();
    if (!navigator || !navigator->IsReady())
        return;
    m_startPoint = viewPoint;
    // The start is also kept in source pixels, so a scroll during the drag does not shift the
    // offsets DragTo measures.
    m_startSource = ToSource(viewPoint);
    const int handle = HitTest(viewPoint);
    if (handle == kHandleOutside) {
        // A new rectangle of one source pixel under the mouse, pulled by its
        // bottom-right corner.
        uint32_t sourceWidth = 0, sourceHeight = 0;
        navigator->GetSourceSize(sourceWidth, sourceHeight);
        // Example: the mouse over source (12.7, 3.2) gives the rectangle (12, 3, 1, 1); a point
        // left of or past the picture is pulled onto its first or last column or row.
        const double x = std::clamp(std::floor(m_startSource.x), 0.0, double(sourceWidth) - 1.0);
        const double y = std::clamp(std::floor(m_startSource.y), 0.0, double(sourceHeight) - 1.0);
        m_startRect = vex::FloatRect(float(x), float(y), 1.0f, 1.0f);
        m_selection = vex::SelectionRect::FromPixels(m_startRect);
        m_dragMode = kDragNew;
        m_handle = kHandleBottomRight;
        SetAnimated(true);
    } else {
        m_startRect = m_selection.Rect();
        m_dragMode = handle == kHandleInside ? kDragMove : kDragResize;
        m_handle = handle;
    }
}

void dmSelectionRectView::DragTo(const vex::IntPoint& viewPoint)
{
    wxImageNavigator* navigator = Navigator();
    if (!IsDragging() || !navigator || !navigator->IsReady())
        return;
    // The rectangle follows the pixel under the mouse; when that lies past
    // the view's edge, the view scrolls to show it.
    const vex::DoublePoint source = ToSource(viewPoint);
    uint32_t viewWidth = 0, viewHeight = 0;
    navigator->GetViewSize(viewWidth, viewHeight);
    if (viewPoint.x < 0 || viewPoint.y < 0 || viewPoint.x >= int(viewWidth) || viewPoint.y >= int(viewHeight))
        navigator->ScrollToShow(source, kSpaceSource);
    uint32_t sourceWidth = 0, sourceHeight = 0;
    navigator->GetSourceSize(sourceWidth, sourceHeight);
    const vex::FloatRect rect = DragSelection(m_startRect, m_dragMode, m_handle, source.x - m_startSource.x,
                                              source.y - m_startSource.y, sourceWidth, sourceHeight);
    m_selection = vex::SelectionRect::FromPixels(rect);
    // The status line of the application's frame (wxLogStatus).
    wxLog::OnLog(wxLOG_Status, GetStatusText(), std::time(nullptr));
}

void dmSelectionRectView::EndDrag(const vex::IntPoint& viewPoint)
{
    if (!IsDragging())
        return;
    // Only a new rectangle can be a click; a resize or move released where it began keeps the
    // selection. With kClickSlop 3, a release 3 pixels away on both axes is a click, 4 on either
    // axis is not.
    const bool click = m_dragMode == kDragNew && std::abs(viewPoint.x - m_startPoint.x) <= kClickSlop &&
                       std::abs(viewPoint.y - m_startPoint.y) <= kClickSlop;
    m_dragMode = kDragNone;
    m_handle = kHandleOutside;
    if (click || !(m_selection.width > 0.0f && m_selection.height > 0.0f))
        Clear();
}

wxString dmSelectionRectView::GetStatusText() const
{
    return wxString::Format(L"X:%d, Y:%d  (%dx%d)", int(std::lround(m_selection.x)),
                            int(std::lround(m_selection.y)), int(std::lround(m_selection.width)),
                            int(std::lround(m_selection.height)));
}

// ---- Animation and drawing

void dmSelectionRectView::SetAnimated(bool on)
{
    // Returning on an unchanged state keeps a running timer from being restarted by every
    // SetSelection.
    if (on == m_animate)
        return;
    m_animate = on;
    // The timer runs only while there is something to animate.
    if (on)
        m_timer.Start(kTimerMs);
    else
        m_timer.Stop();
}

void dmSelectionRectView::OnTimer(wxTimerEvent& /*event*/)
{
    wxImageNavigator* navigator = Navigator();
    if (!m_animate || !navigator)
        return;
    // A repaint during a render would only slow the render down.
    if (navigator->GetTimeMs() - m_lastStep > kRepaintMs && !navigator->IsRendering())
        m_window.Refresh(false);
}

void dmSelectionRectView::Draw(vex::VexImage& image)
{
    if (!HasSelection())
        return;
    if (wxImageNavigator* navigator = Navigator()) {
        const uint32_t now = navigator->GetTimeMs();
        // Each step shifts the dashes one pixel along the outline, and the phase wraps from 7 back
        // to 0.
        if (now - m_lastStep > kStepMs) {
            m_phase = (m_phase + 1) % kDashPeriod;
            m_lastStep = now;
        }
    }
    const vex::IntRect rect = GetViewRect();
    if (rect.width <= 0 || rect.height <= 0)
        return;
    DrawAnts(image, rect);
    if (!IsDragging())
        DrawHandles(image, rect);
}

void dmSelectionRectView::DrawAnts(vex::VexImage& image, const vex::IntRect& rect) const
{
    // A white line with black dashes, walked clockwise from the top left
    // corner; the phase shifts the dashes along it.
    const int right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    // i counts pixels along the whole outline, so the dash pattern runs on across corners instead
    // of restarting on each side.
    int i = 0;
    const auto put = [&](int x, int y) {
        // The double modulo keeps along in 0..7 when i is below the phase: with phase 3, i = 0
        // gives -3, then 5, a white pixel; i = 3 gives 0, a black one.
        const int along = ((i++ - m_phase) % kDashPeriod + kDashPeriod) % kDashPeriod;
        PutPixel(image, x, y, along < kDashLength ? kBlack : kWhite);
    };
    for (int x = rect.x; x <= right; ++x)
        put(x, rect.y);
    for (int y = rect.y + 1; y <= bottom; ++y)
        put(right, y);
    // The bottom and left sides are skipped for a rectangle one pixel high or wide, so no pixel is
    // walked twice. Example: a 3x2 rectangle gives 3 top, 1 right, 2 bottom and 0 left pixels, its
    // whole outline of 6.
    for (int x = right - 1; x >= rect.x && bottom > rect.y; --x)
        put(x, bottom);
    for (int y = bottom - 1; y > rect.y && right > rect.x; --y)
        put(rect.x, y);
}

void dmSelectionRectView::DrawHandles(vex::VexImage& image, const vex::IntRect& rect) const
{
    // kHalf is 3, so each handle is a 7x7 square from c-3 to c+3: a one-pixel grey border around a
    // 5x5 white middle.
    constexpr int kHalf = kHandleDrawSide / 2;
    // Only the eight edge and corner handles are drawn; kHandleInside has no square.
    for (int handle = kHandleTopLeft; handle <= kHandleBottomRight; ++handle) {
        const vex::IntPoint c = SelectionHandleCentre(rect, handle);
        for (int y = c.y - kHalf; y <= c.y + kHalf; ++y) {
            for (int x = c.x - kHalf; x <= c.x + kHalf; ++x) {
                const bool edge =
                    y == c.y - kHalf || y == c.y + kHalf || x == c.x - kHalf || x == c.x + kHalf;
                PutPixel(image, x, y, edge ? kGrey : kWhite);
            }
        }
    }
}
