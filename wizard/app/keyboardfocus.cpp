#include "wizard/app/keyboardfocus.h"

#include <wx/app.h>
#include <wx/toplevel.h>

namespace {

// The window whose keyboard a modal window borrows.
wxWindow* OwnerTopLevel(wxWindow* owner, wxWindow* focused)
{
    for (wxWindow* window : {owner, focused, wxGetActiveWindow()})
        if (window)
            return wxGetTopLevelParent(window);
    // A program without windows (a test of the boxes alone) has a console
    // application object, which knows no main window.
    const auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    return app ? app->GetTopWindow() : nullptr;
}

bool CanTakeFocus(const wxWindow* window)
{
    return window && !window->IsBeingDeleted() && window->IsShownOnScreen() && window->IsEnabled() &&
           window->CanAcceptFocus();
}

}  // namespace

KeyboardFocusKeeper::KeyboardFocusKeeper(wxWindow* owner)
{
    wxWindow* focused = wxWindow::FindFocus();
    topLevel_ = OwnerTopLevel(owner, focused);
    // A control of another window (the one the modal window came from) is
    // not ours to give back.
    if (focused && wxGetTopLevelParent(focused) == topLevel_.get())
        focused_ = focused;
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    auto* topLevel = dynamic_cast<wxTopLevelWindow*>(topLevel_.get());
    if (topLevel == nullptr || topLevel->IsBeingDeleted() || !topLevel->IsShown())
        return;
    if (CanTakeFocus(focused_.get())) {
        focused_->SetFocus();
        return;
    }
    // Nothing to give back: a control of the window that has the keyboard
    // already keeps it.
    wxWindow* now = wxWindow::FindFocus();
    if (now && wxGetTopLevelParent(now) == topLevel)
        return;
    wxWindow* fallback = topLevel->GetDefaultItem();
    if (CanTakeFocus(fallback))
        fallback->SetFocus();
}
