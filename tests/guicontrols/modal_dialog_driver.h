#pragma once
// Answers a modal dialog from inside its own event loop: a timer of the loop
// waits until the dialog is on screen and then runs the test's action on it.
// A dialog left open ten seconds after the action has returned is ended with
// kDialogLeftOpen, so a test that fails to answer fails instead of hanging.
#include <chrono>
#include <functional>
#include <utility>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

inline constexpr int kDialogLeftOpen = -4242;

template <typename Dialog> class ModalDialogDriver : public wxEvtHandler {
public:
    explicit ModalDialogDriver(std::function<void(Dialog&)> action) : action_(std::move(action)), timer_(this)
    {
        Bind(wxEVT_TIMER, &ModalDialogDriver::OnTimer, this);
        timer_.Start(10);
    }
    ~ModalDialogDriver() override { timer_.Stop(); }

    // Whether a dialog came up and the action ran.
    bool Answered() const { return answered_; }

private:
    static Dialog* FindShownModal()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<Dialog*>(window);
            if (dialog && dialog->IsModal() && dialog->IsShownOnScreen())
                return dialog;
        }
        return nullptr;
    }

    void OnTimer(wxTimerEvent&)
    {
        Dialog* dialog = FindShownModal();
        if (!dialog)
            return;
        if (!answered_) {
            answered_ = true;
            action_(*dialog);
            // Counted from the end of the action: waiting for the window
            // manager or xdotool can take seconds on a busy machine, and the
            // keys the action sent are handled only after it returns.
            answeredAt_ = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - answeredAt_ > std::chrono::seconds(10)) {
            dialog->EndModal(kDialogLeftOpen);
        }
    }

    std::function<void(Dialog&)> action_;
    wxTimer timer_;
    bool answered_ = false;
    std::chrono::steady_clock::time_point answeredAt_;
};
