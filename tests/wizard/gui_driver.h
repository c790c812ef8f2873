#pragma once
// Driving real windows in tests as a user would: clicks and keys go through
// the X server (xdotool), and the test waits for their effect while the
// toolkit processes events. Needs the private Xvfb display of the GUI tests.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/window.h>

namespace wizard_test {

// Processes events until `done` answers true; false when it has not after
// `seconds` (then the test fails on its own check, instead of hanging).
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A plain yield: a safe one would disable every window, and clicks with it.
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return true;
}

inline bool RunXdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// Waits until the window is on the screen, then clicks its centre.
inline bool ClickOn(wxWindow* window)
{
    if (!WaitUntil([window] { return window->IsShownOnScreen(); }))
        return false;
    WaitUntil([] { return false; }, 0.2);  // let the toolkit place and draw it
    const wxRect area = window->GetScreenRect();
    const wxPoint centre(area.x + area.width / 2, area.y + area.height / 2);
    // No --sync: it waits for the pointer to move, forever when it is already
    // there. The X server handles the move before the click all the same.
    return RunXdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1");
}

// Sends a key (xdotool's names: "Escape", "Return", "space") to the window
// that has the keyboard focus.
inline bool PressKey(const std::string& key)
{
    return RunXdotool("key " + key);
}

// Saves a picture of the whole screen when GRANDIX_SCREENSHOT_DIR names a
// folder, so that a person can look at what a test showed.
inline void SaveScreenshot(const std::string& name)
{
    const char* folder = std::getenv("GRANDIX_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    WaitUntil([] { return false; }, 0.3);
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
