#pragma once
// Windows for the navigator's GUI tests: a frame holding a navigator's
// layout, an event loop, and waiting for the GUI without racing sleeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>

#include "guicontrols/imgnav/wximagenavigator.h"

namespace navtest {

// Handles events until done answers true or ms have passed; answers done().
inline bool PumpUntil(const std::function<bool()>& done, long ms = 10000)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch watch;
    while (!done() && watch.Time() < ms)
        loop->DispatchTimeout(10);
    return done();
}

inline void PumpFor(long ms)
{
    PumpUntil([] { return false; }, ms);
}

// A shown frame whose client area holds the navigator's layout.
class NavigatorFrame {
public:
    explicit NavigatorFrame(const wxSize& clientSize)
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Preview"));
        frame->SetClientSize(clientSize);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~NavigatorFrame()
    {
        if (frame)
            frame->Destroy();
        PumpFor(20);
    }
    NavigatorFrame(const NavigatorFrame&) = delete;
    NavigatorFrame& operator=(const NavigatorFrame&) = delete;

    // Lays the navigator out in the frame, shows it and waits until the
    // preview window has its size.
    void Show(wxImageNavigator& navigator)
    {
        frame->GetSizer()->Add(navigator.GetOuterSizer(), 1, wxEXPAND);
        frame->Show();
        frame->Layout();
        PumpUntil([&] {
            uint32_t w = 0, h = 0;
            navigator.GetViewSize(w, h);
            const wxSize client = navigator.GetPreviewWindow()->GetClientSize();
            return w != 0 && int(w) == client.x && int(h) == client.y;
        });
        PumpFor(50);
    }

    wxFrame* frame = nullptr;
};

// Saves what a window shows on the screen as <name>.png in the folder
// GRANDIX_SCREENSHOT_DIR names, so that a person can look at it; without
// that variable nothing happens.
inline void SaveScreenshot(wxWindow& window, const std::string& name)
{
    const char* folder = std::getenv("GRANDIX_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    PumpFor(300);
    window.Update();
    const wxRect area = window.GetScreenRect();
    wxBitmap picture(area.width, area.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    picture.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// An event loop for the length of a test.
class ActiveLoop {
public:
    ActiveLoop() : m_active(&m_loop) {}

private:
    wxEventLoop m_loop;
    wxEventLoopActivator m_active;
};

}  // namespace navtest
