/*
 * Every box goes through ShowMessageBox, which keeps the keyboard focus for the box's lifetime and
 * either hands the box to a test handler or shows the toolkit's message box with wrapped text.
 * NoticeLook and QuestionLook decide captions and styles. The log target and the short helpers
 * only build a look and call ShowMessageBox.
 */
#include "wizard/app/messageboxes.h"

#include <utility>

#include <wx/msgdlg.h>

#include "guicontrols/guifunctions.h"
#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/keyboardfocus.h"

namespace {

// Used on the GUI thread only, like the boxes themselves.
MessageBoxHandler& Handler()
{
    // Function-local static, created on first use; while it holds an empty function the real boxes
    // are shown.
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

MessageBoxLook NoticeLook(int kind, const wxString& caption)
{
    if (!caption.empty())
        return {caption, wxOK | wxCENTRE};
    // Only kind 1 is an error; 0 (ShowWarning) and any other value give the warning look.
    const bool isError = kind == 1;
    return {GetApplicationName() + L" - " + vex::TranslateWx(isError ? "Error" : "Warning"),
            wxOK | wxCENTRE | (isError ? wxICON_ERROR : wxICON_EXCLAMATION)};
}

MessageBoxLook QuestionLook(const wxString& caption)
{
    return {caption.empty() ? GetApplicationName() : caption, wxYES_NO | wxICON_QUESTION | wxCENTRE};
}

int ShowMessageBox(const wxString& text, const MessageBoxLook& look, wxWindow* parent)
{
    // The keeper lives until return, so focus is given back after the box or the handler has
    // answered.
    const KeyboardFocusKeeper keeper(parent);
    if (Handler())
        return Handler()(text, look, parent);
    return wxMessageBox(WrapDialogText(text, MessageBoxTextWidth(parent)), look.caption, look.style, parent);
}

void MessageBoxLog::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style)
{
    ShowMessageBox(message, MessageBoxLook{title, style}, nullptr);
}

void MessageBoxLog::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& /*severities*/,
                                              const wxArrayLong& /*times*/, const wxString& title, int style)
{
    // One box with every message, in the order they were logged.
    wxString text;
    for (const wxString& message : messages) {
        // Messages are joined with one newline between them and none at the end: "a" and "b"
        // become "a\nb".
        if (!text.empty())
            text += L'\n';
        text += message;
    }
    ShowMessageBox(text, MessageBoxLook{title, style}, nullptr);
}

void ShowMessage(int kind, const wxString& text, wxWindow* parent, const wxString& caption)
{
    ShowMessageBox(text, NoticeLook(kind, caption), parent);
}

void ShowWarning(const wxString& text, wxWindow* parent, const wxString& caption)
{
    ShowMessage(0, text, parent, caption);
}

bool AskYesNo(const wxString& text, wxWindow* parent, const wxString& caption)
{
    return ShowMessageBox(text, QuestionLook(caption), parent) == wxYES;
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    Handler() = std::move(handler);
}
