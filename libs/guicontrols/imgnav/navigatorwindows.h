#pragma once
// The navigator's scroll bars and its overview box.
#include <wx/control.h>
#include <wx/scrolbar.h>

#include "guicontrols/imgnav/wximagenavigator.h"

// A scroll bar that moves the navigator's centre along its axis.
class wxImageNavigator::ScrollBar : public wxScrollBar {
public:
    ScrollBar(wxImageNavigator* owner, wxWindow* parent, long style, const wxSize& size);
    ~ScrollBar() override;

    void Detach() { m_owner = nullptr; }
    // The relative centre a scroll position stands for: the middle of the
    // thumb over the range.
    static double CentreFor(int position, int thumbSize, int range);

private:
    void OnScroll(wxScrollEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    wxImageNavigator* m_owner;

    wxDECLARE_EVENT_TABLE();
};

// The overview box: the whole source with a frame around the visible part.
// Pressing in it centres the view there; dragging the frame pans.
class wxImageNavigator::NavigationWindow : public wxControl {
public:
    NavigationWindow(wxImageNavigator* owner, wxWindow* parent, const wxSize& size);
    ~NavigationWindow() override;

    // The picture to paint (the navigator's; null: none). Paints at once.
    void SetImage(const vex::VexImage* image);
    const vex::VexImage* GetImage() const { return m_image; }
    void Detach();

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxImageNavigator* m_owner;
    const vex::VexImage* m_image = nullptr;

    wxDECLARE_EVENT_TABLE();
};
