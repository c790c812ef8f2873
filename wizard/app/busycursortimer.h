#pragma once
// Shows the busy cursor (the hourglass) for a while and takes it away again
// by itself. The program starts none; an application of the framework starts
// one when it begins something whose end it is not told of, such as opening
// a document in another program, so that the user sees that the click was
// heard.
#include <memory>

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace rn {

// (The framework's name; kept in a namespace of its own, since a global
// name beginning with an underscore belongs to the compiler.)
class _rnBusyCursorTimer : public wxEvtHandler {
public:
    _rnBusyCursorTimer();
    // Ends a busy cursor that is still shown.
    ~_rnBusyCursorTimer() override;

    // Shows the busy cursor for `milliseconds`; a cursor and timer of an
    // earlier Start are ended first, so the cursor is shown once, not twice.
    void Start(int milliseconds);
    bool IsShowingCursor() const { return m_cursor != nullptr; }

private:
    void OnTimer(wxTimerEvent& event);

    std::unique_ptr<wxTimer> m_timer;
    std::unique_ptr<wxBusyCursor> m_cursor;
};

}  // namespace rn
