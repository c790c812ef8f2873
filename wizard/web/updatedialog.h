#pragma once
// The question shown when an update was found and the service sent notes
// about it: Yes/No, with the notes behind a "Details" button.
#include <wx/dialog.h>

class wxButton;
class wxSizer;
class wxTextCtrl;

class dmUpdateDialog : public wxDialog {
public:
    // `details` may hold "<br>" for line breaks. The dialog ends with wxID_YES
    // or wxID_NO; Cancel, Escape and the close box answer No.
    dmUpdateDialog(const wxString& message, const wxString& details);

    // Shows or hides the notes and relabels the button to match.
    void ShowDetails(bool show);

    wxButton* GetDetailsButton() const { return detailsButton_; }
    wxTextCtrl* GetDetailsText() const { return detailsText_; }

private:
    void OnButton(wxCommandEvent& event);

    wxButton* detailsButton_ = nullptr;
    wxTextCtrl* detailsText_ = nullptr;
    wxSizer* topSizer_ = nullptr;
};
