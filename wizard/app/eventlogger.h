#pragma once
// A link in a window's chain of event handlers that hands every event on to
// the next link unchanged. The program pushes none; a developer pushes one
// onto a window (wxWindow::PushEventHandler) to have one place where every
// event of that window passes, for example to set a breakpoint or to print
// the events while looking into a problem.
#include <wx/event.h>

class EventLogger : public wxEvtHandler {
public:
    // The next handler's answer; false when there is none.
    bool ProcessEvent(wxEvent& event) override;
};
