#pragma once
// Driving the application's windows in tests as a user would, on top of the
// controls' driver (clicks and keys through xdotool): clicks that wait for
// their window, modal dialogs run by the test, and screenshots to look at.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "guicontrols/gui_driver.h"

namespace wizard_test {

// Handles events until `done` answers true or `seconds` have passed; answers
// `done`.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 10)
{
    return gui_driver::WaitFor(done, std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
}

// Handles events for a moment, for the toolkit to place and draw a window.
inline void Settle()
{
    WaitUntil([] { return false; }, 0.2);
}

// Waits until the window is on the screen, then clicks its centre.
inline bool ClickOn(const wxWindow* window)
{
    if (!window || !WaitUntil([window] { return window->IsShownOnScreen(); }))
        return false;
    Settle();
    const wxRect area = window->GetScreenRect();
    // No --sync: it waits for the pointer to move, which takes long when the
    // pointer is already there. The X server moves it before the click anyway.
    return gui_driver::Xdotool("mousemove " +
                               gui_driver::Coordinates(area.GetPosition() + area.GetSize() / 2) + " click 1");
}

// Saves a picture of the whole screen when GRANDIX_SCREENSHOT_DIR names a
// folder, so that a person can look at what a test showed.
inline void SaveScreenshot(const std::string& name)
{
    const char* folder = std::getenv("GRANDIX_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    Settle();
    (void)!std::system(("import -window root '" + std::string(folder) + "/" + name + ".png'").c_str());
}

// Shows a dialog modally while `drive` runs inside its event loop; a dialog
// that is still open after `seconds` is ended with wxID_ABORT, so a click
// that went astray fails the test instead of hanging it.
inline int ShowModalDriven(wxDialog& dialog, const std::function<void()>& drive, int seconds = 30)
{
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    guard.StartOnce(seconds * 1000);
    dialog.CallAfter([&dialog, drive] {
        WaitUntil([&dialog] { return dialog.IsShownOnScreen(); });
        drive();
    });
    return dialog.ShowModal();
}

}  // namespace wizard_test
