#pragma once
// Asks whether to check for updates now, with the reminder panel beneath
// the question so that the user can change how often to be asked. Any
// button saves the panel's period; the dialog ends with wxID_YES for Yes
// and wxID_NO for anything else. The program never asks on its own at
// start-up and so makes none; an application that reminds its user to
// check for updates would show it when the reminder is due.
#include <wx/dialog.h>

class dmUpdatePrefsPanel;

class dmAskUpdateDialog : public wxDialog {
public:
    dmAskUpdateDialog(wxWindow* parent, const wxString& question);

    dmUpdatePrefsPanel* GetPanel() const { return m_panel; }

private:
    void OnButton(wxCommandEvent& event);

    dmUpdatePrefsPanel* m_panel = nullptr;
};
