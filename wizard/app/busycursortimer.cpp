/*
 * Shows the busy cursor while a one-shot timer runs; the timer's event, bound in the constructor,
 * ends the cursor, and the timer object stays until the next Start or destruction.
 */
#include "wizard/app/busycursortimer.h"

namespace rn {

_rnBusyCursorTimer::_rnBusyCursorTimer()
{
    Bind(wxEVT_TIMER, &_rnBusyCursorTimer::OnTimer, this);
}

_rnBusyCursorTimer::~_rnBusyCursorTimer()
{
    m_timer.reset();
    m_cursor.reset();
}

void _rnBusyCursorTimer::Start(int milliseconds)
{
    // Resetting the old cursor before making the new one keeps a single busy cursor shown.
    m_timer.reset();
    m_cursor.reset();
    m_cursor = std::make_unique<wxBusyCursor>();
    m_timer = std::make_unique<wxTimer>(this);
    m_timer->StartOnce(milliseconds);
}

void _rnBusyCursorTimer::OnTimer(wxTimerEvent& /*event*/)
{
    m_cursor.reset();
}

}  // namespace rn
