#pragma once
// Helpers for tests that act on real windows: waiting for the toolkit to
// catch up, and user input through xdotool, which sends real key presses and
// mouse clicks to the X server just as a keyboard and a mouse would.
//
// Tests that send keys take the keyboard focus of the whole display: their
// files are named *_focus_gui_test.cpp and run one at a time.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace gui_driver {

// Lets the toolkit handle everything that is waiting.
inline void ProcessPending()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

// Handles events until `condition` holds or the time is up; answers the
// condition. Only to wait for something that is on its way, never to let
// time pass.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ProcessPending();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxMilliSleep(2);
    }
}

// A title no other window of this run has had, so that a search by title
// never finds a window that is still on its way out.
inline wxString UniqueTitle(const wxString& base)
{
    static int count = 0;
    return wxString::Format(L"%s %d", base, ++count);
}

// Destroys a top-level window and lets the toolkit really remove it from the
// screen (the toolkit deletes windows only when it is idle).
inline void DestroyNow(wxTopLevelWindow* window)
{
    window->Destroy();
    for (int round = 0; round < 10 && wxTheApp->ProcessIdle(); ++round) {
    }
    ProcessPending();
}

// Runs xdotool with fixed arguments built by the test; answers whether it
// succeeded. xdotool closes its display connection before it ends, so the X
// server has the input when this returns.
inline bool Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

inline std::string Coordinates(const wxPoint& screenPoint)
{
    return std::to_string(screenPoint.x) + " " + std::to_string(screenPoint.y);
}

// Gives the keyboard focus of the display to a shown top-level window,
// found by its title (which the test makes unique).
inline bool FocusTopLevel(const wxTopLevelWindow& window)
{
    const std::string title = window.GetTitle().utf8_string();
    return Xdotool("search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync");
}

// A left click at a point on the screen.
inline bool ClickAt(const wxPoint& screenPoint)
{
    return Xdotool("mousemove --sync " + Coordinates(screenPoint) + " click 1");
}

// A left click in the middle of a window.
inline bool Click(const wxWindow& window)
{
    const wxRect rect = window.GetScreenRect();
    return ClickAt(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

// Key presses by X key names, such as "Tab", "shift+Tab" or "Escape".
inline bool Keys(const std::string& keys)
{
    return Xdotool("key --clearmodifiers " + keys);
}

// Typing of plain text (letters, digits, ',' and '.').
inline bool Type(const std::string& text)
{
    return Xdotool("type --delay 1 '" + text + "'");
}

}  // namespace gui_driver
