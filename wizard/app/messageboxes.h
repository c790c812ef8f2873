#pragma once
// The application's modal message boxes. Every box of the wizard goes
// through ShowMessageBox, so captions and styles are decided in one place.
// GUI thread only: a worker reports through wxLogError instead, which the
// toolkit shows when the log is flushed at idle.
#include <functional>

#include <wx/log.h>
#include <wx/string.h>

class wxWindow;

// What a box will look like: its caption and its toolkit style flags.
struct MessageBoxLook {
    wxString caption;
    long style = 0;
};

// A notice with one OK button. Its own caption shows it without an icon;
// without one it is captioned "<application name> - Error" (kind 1, error
// icon) or "<application name> - Warning" (other kinds, exclamation icon).
MessageBoxLook NoticeLook(int kind, const wxString& caption);

// A Yes/No question with the question icon, captioned with the given text
// or, when that is empty, with the application name.
MessageBoxLook QuestionLook(const wxString& caption);

// Shows a box and answers the toolkit's code of the button pressed. Long
// lines of the text are broken to fit the screen (WrapDialogText). The
// keyboard then goes back to the control that had it, or to the default
// button of its window (KeyboardFocusKeeper).
int ShowMessageBox(const wxString& text, const MessageBoxLook& look, wxWindow* parent);

// The program's log target: errors and warnings logged on any thread are
// shown, when the log is flushed on the GUI thread, through ShowMessageBox
// like every other box, captioned and iconed as the toolkit's log would.
class MessageBoxLog : public wxLogGui {
private:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
    void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& severities,
                                   const wxArrayLong& times, const wxString& title, int style) override;
};

void ShowMessage(int kind, const wxString& text, wxWindow* parent, const wxString& caption);
void ShowWarning(const wxString& text, wxWindow* parent, const wxString& caption);

// True only when the user answered Yes; No or closing the box give false.
bool AskYesNo(const wxString& text, wxWindow* parent, const wxString& caption);

// Tests answer boxes without a user: the function gets what would be shown
// and returns the button code. An empty function restores the real boxes.
using MessageBoxHandler =
    std::function<int(const wxString& text, const MessageBoxLook& look, wxWindow* parent)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
