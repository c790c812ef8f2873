#pragma once
// A button that stays pressed: it shows one picture while on and another
// while off, and each click turns it over and sends a button-click event
// (id 0, the button as its object) that travels up to the parent. With its
// stay-on flag, a button that is on ignores clicks: it is turned off only by
// its owner (the tools of a palette act as a radio group that way).
#include <wx/bitmap.h>
#include <wx/window.h>

class dmToggleButton : public wxWindow {
public:
    // The window is as large as the pictures (which should share a size).
    dmToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& onBitmap, const wxBitmap& offBitmap,
                   bool stayOn, const wxString& tooltip = wxString());

    virtual bool GetValue() const { return m_value; }
    // Shows the new state at once; sends nothing.
    virtual void SetValue(bool value);
    bool GetStayOn() const { return m_stayOn; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    wxBitmap m_onBitmap;
    wxBitmap m_offBitmap;
    bool m_value = false;
    bool m_stayOn;

    wxDECLARE_EVENT_TABLE();
};
