#pragma once
// The selection rectangle of the preview window in selection mode: the user
// draws a rectangle over the picture, resizes it by its eight handles, moves
// it, and clears it with Escape or a click without a drag. It is kept in
// source pixels, so it stays on the same part of the picture while the view
// pans, and is drawn as marching ants with handles on every paint.
//
// The preview window makes it on first use and hands it its mouse events
// while selection mode is on. GUI thread only.
#include <cstdint>

#include <wx/event.h>
#include <wx/timer.h>

#include "vex/geometry.h"
#include "vex/selectionrect.h"

class PreviewWindow;
class wxImageNavigator;

namespace vex {
class VexImage;
}

class dmSelectionRectView : public wxEvtHandler {
public:
    // The ants take one step at most this often (milliseconds).
    static constexpr uint32_t kStepMs = 249;
    // The animation timer asks for a repaint this long after the last step.
    static constexpr uint32_t kRepaintMs = 244;
    static constexpr int kTimerMs = 50;
    // A new rectangle released this close to where it was begun (view
    // pixels, on both axes) was a click: it clears the selection.
    static constexpr int kClickSlop = 3;

    explicit dmSelectionRectView(PreviewWindow& window);
    ~dmSelectionRectView() override;
    dmSelectionRectView(const dmSelectionRectView&) = delete;
    dmSelectionRectView& operator=(const dmSelectionRectView&) = delete;

    // ---- The rectangle (source pixels)

    bool HasSelection() const { return m_selection.valid; }
    // Not valid when nothing is selected; always in pixels.
    const vex::SelectionRect& GetSelection() const { return m_selection; }
    // A selection without area, or not valid, clears it.
    void SetSelection(const vex::FloatRect& sourceRect);
    void Clear();
    // Where the selection is shown (view pixels, rounded); empty without one.
    vex::IntRect GetViewRect() const;
    // The handle under a point of the view (SelectionHandleAt).
    int HitTest(const vex::IntPoint& viewPoint) const;

    // ---- Dragging (points in view pixels)

    // Begins a new rectangle, a resize or a move, by what lies under the point.
    void BeginDrag(const vex::IntPoint& viewPoint);
    // The rectangle follows the point; a point past the view's edge first
    // scrolls the view towards it.
    void DragTo(const vex::IntPoint& viewPoint);
    // Ends the drag; a click without a drag, or a rectangle without area,
    // clears the selection.
    void EndDrag(const vex::IntPoint& viewPoint);
    int GetDragMode() const { return m_dragMode; }
    int GetDragHandle() const { return m_handle; }
    bool IsDragging() const { return m_dragMode != 0; }

    // "X:%d, Y:%d  (%dx%d)": where the rectangle is and how large, in source
    // pixels; shown in the status line while it is dragged.
    wxString GetStatusText() const;

    // ---- Drawing

    // Draws the outline (and, unless dragging, the handles) into a copy of
    // the view image; steps the ants first when their time has come.
    void Draw(vex::VexImage& image);
    int GetPhase() const { return m_phase; }

private:
    void OnTimer(wxTimerEvent& event);
    wxImageNavigator* Navigator() const;
    vex::DoublePoint ToSource(const vex::IntPoint& viewPoint) const;
    void SetAnimated(bool on);
    void DrawAnts(vex::VexImage& image, const vex::IntRect& rect) const;
    void DrawHandles(vex::VexImage& image, const vex::IntRect& rect) const;

    PreviewWindow& m_window;
    vex::SelectionRect m_selection = vex::SelectionRect::EmptyInPixels();
    vex::FloatRect m_startRect{0, 0, 0, 0};  // the rectangle when the drag began
    int m_dragMode = 0;                      // SelectionDragMode
    int m_handle = -1;                       // the handle being dragged
    vex::IntPoint m_startPoint;              // view pixels
    vex::DoublePoint m_startSource;          // the same point in source pixels
    int m_phase = 0;                         // 0..7: how far the dashes are shifted
    uint32_t m_lastStep = 0;                 // the clock at the last step
    wxTimer m_timer;
    bool m_animate = false;
};
