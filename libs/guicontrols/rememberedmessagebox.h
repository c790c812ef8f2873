#pragma once
// A message box the user can tell not to appear again. The answer given with
// the box's check box ticked is kept in the settings group "HiddenDialogs"
// under the caller's key; later calls return it without asking.
//
// Stored values: absent or 0 asks; -1 asks with the check box unticked;
// 2 or 32 answers Yes, 8 or 64 answers No; anything else is returned as it is
// (4 for OK). Answers are the toolkit's codes wxYES (2), wxNO (8), wxOK (4)
// and wxCANCEL (16).
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include <vector>

class wxCheckBox;
class wxConfigBase;
class wxRadioButton;

// What a caller may say about the check box and the choices beside it.
struct PersistentMessageInfo {
    // The check box's label; empty: no check box.
    wxString checkBoxLabel;
    // Radio buttons shown beside the check box when there are two or more
    // (at most six are used); they are enabled while the box is ticked.
    wxArrayString choices;
    // In: the choice to preselect, -1 for none; the check box starts ticked
    // exactly when this is not -1. Out: the answer index (see
    // wxPMessageDialog::GetAnswerIndex), unless the user cancelled.
    int selected = -1;
    // An answer of No must not be remembered: the No button is disabled
    // while the box is ticked.
    bool noNo = false;
};

// The dialog itself: the icon of the style, the message, the standard buttons
// of the style and, with a check-box label, the check box and its choices.
// Shown modally it ends with wxYES, wxNO, wxOK or wxCANCEL. Escape and the
// close box cancel, except in a Yes/No box without Cancel, where they do
// nothing: such a question must be answered.
class wxPMessageDialog : public wxDialog {
public:
    wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                     const PersistentMessageInfo& info);

    // -1 when the check box is off (or there is none); 0 when it is on and
    // there are no choices; else the index of the chosen radio button (-1
    // when none is).
    int GetAnswerIndex() const;

    // Enables the choices exactly when `checked` and, for a box that must not
    // remember No, disables the No button while checked.
    void UpdateControls(bool checked);

private:
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    // Escape, the close box and a Cancel button end here. Answers false when
    // the dialog must stay open.
    bool Dismiss();

    wxCheckBox* check_ = nullptr;
    std::vector<wxRadioButton*> radios_;
    bool noNo_ = false;
    long style_ = 0;
};

// Returns the remembered answer for `key`, or asks and remembers the answer
// when the user ticked the box (a No only when the record allows it; an
// unticked box stores -1; Cancel stores nothing). With an empty key or no
// settings a plain message box asks. `config` null means the application's
// "Common" settings, opened and written back for this call (so pass it only
// while nothing else holds vex::GetCommonConfig). `info` null means a check
// box "Don't show this message again " without choices.
int ShowPersistentMessageBox(const wxString& key, const wxString& message, const wxString& caption,
                             long style, wxWindow* parent, wxConfigBase* config = nullptr,
                             PersistentMessageInfo* info = nullptr);
