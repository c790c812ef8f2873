#pragma once
// Gives the keyboard back after a modal window (a message box, a progress
// dialog) to the control that had it before, or, when none had it or that
// one is gone or disabled, to the default button of its window, so that
// Escape, Tab, Return and the access keys work at once. The toolkit does not
// do it when the window's controls were disabled while the modal one was up:
// the window is then left without a focused control, and keys reach nothing.
#include <wx/window.h>
// After the window: the weak reference needs its definition.
#include <wx/weakref.h>

class KeyboardFocusKeeper {
public:
    // owner: the window the modal one belongs to (null: the one that has the
    // keyboard now, or else the active or main window).
    explicit KeyboardFocusKeeper(wxWindow* owner = nullptr);
    // Gives the keyboard back.
    ~KeyboardFocusKeeper();
    KeyboardFocusKeeper(const KeyboardFocusKeeper&) = delete;
    KeyboardFocusKeeper& operator=(const KeyboardFocusKeeper&) = delete;

private:
    wxWeakRef<wxWindow> focused_;
    wxWeakRef<wxWindow> topLevel_;
};
