#pragma once
// The window that shows the navigator's view image and pans it with the
// mouse. Its size is the navigator's view size. In selection mode the mouse
// draws a selection rectangle instead (selectionrectview.h), and only a drag
// with Space held pans.
#include <memory>

#include <wx/control.h>

#include "vex/geometry.h"
#include "vex/selectionrect.h"

class dmSelectionRectView;
class wxImageNavigator;

namespace vex {
class VexImage;
}

class PreviewWindow : public wxControl {
public:
    PreviewWindow(wxImageNavigator* owner, wxWindow* parent);
    ~PreviewWindow() override;

    // The picture to paint (the navigator's; null: none). Paints at once.
    void SetImage(const vex::VexImage* image);
    const vex::VexImage* GetImage() const { return m_image; }
    // The navigator goes: no picture, no selection, no more calls into it.
    void Detach();
    // Null once detached.
    wxImageNavigator* GetOwner() const { return m_owner; }

    void SetSelectionMode(bool selection);
    bool IsSelectionMode() const { return m_selectionMode; }

    // ---- The selection (source pixels)

    bool HasSelection() const;
    // Not valid when there is none.
    vex::SelectionRect GetSelection() const;
    // Shows a selection (a rectangle without area clears it) and repaints.
    void SetSelection(const vex::FloatRect& sourceRect);
    void ClearSelection();
    // Made on first use.
    dmSelectionRectView& GetSelectionView();

    // A new client size: reaches the navigator unless a side is 0 or both
    // sides changed by exactly one pixel (a window manager's nudge).
    void HandleSize(int width, int height);
    // Whether a size change is passed to the navigator.
    static bool PassesSize(int lastWidth, int lastHeight, int width, int height);

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void EndPan();
    // Mouse events that belong to the selection.
    void HandleSelectionMouse(wxMouseEvent& event);
    void EndSelectionDrag(const wxPoint& point);
    // The cursor of the handle under a point (client coordinates).
    void ShowHandleCursor(const wxPoint& point);
    bool IsSelectionDragging() const;

    wxImageNavigator* m_owner;
    const vex::VexImage* m_image = nullptr;
    std::unique_ptr<dmSelectionRectView> m_selection;
    bool m_selectionMode = false;
    int m_spaceHand = 0;  // 0 none, 1 Space held in selection mode, 2 dragging with Space
    int m_lastWidth = 0;
    int m_lastHeight = 0;

    wxDECLARE_EVENT_TABLE();
};
