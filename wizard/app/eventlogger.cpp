/*
 * Forwards every event to the next handler; false when none is linked.
 */
#include "wizard/app/eventlogger.h"

bool EventLogger::ProcessEvent(wxEvent& event)
{
    wxEvtHandler* next = GetNextHandler();
    return next != nullptr && next->ProcessEvent(event);
}
