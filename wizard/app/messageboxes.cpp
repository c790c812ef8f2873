#include "wizard/app/messageboxes.h"

#include <utility>

#include <wx/msgdlg.h>

#include "vex/translate.h"
#include "wizard/app/dmapp.h"

namespace {

// Used on the GUI thread only, like the boxes themselves.
MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

MessageBoxLook NoticeLook(int kind, const wxString& caption)
{
    if (!caption.empty())
        return {caption, wxOK | wxCENTRE};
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
    if (Handler())
        return Handler()(text, look, parent);
    return wxMessageBox(text, look.caption, look.style, parent);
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
