#pragma once
// wizard/prefs: the preference panels and the save-options dialog.
//
// The base of the program's preference panels: a panel whose subclass builds
// its controls into a content sizer and writes their values when asked.
#include <wx/panel.h>

class wxSizer;

class dmPrefsPanel : public wxPanel {
public:
    // Writes the panel's values to the settings and to the options they
    // control.
    virtual void SaveValues() = 0;

protected:
    explicit dmPrefsPanel(wxWindow* parent);

    // Creates the controls and `contentSizer` holding them.
    virtual void CreateControls() = 0;

    // Called at the end of every subclass constructor: CreateControls, then
    // the content sizer becomes the panel's layout.
    void Build();

    wxSizer* contentSizer = nullptr;
};
