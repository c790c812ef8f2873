#include "common/source/loadprogress.h"

#include <chrono>
#include <memory>

#include <wx/app.h>
#include <wx/progdlg.h>

#include "vex/translate.h"
#include "vex/vexthread.h"

namespace {

constexpr int kProgressRange = 32000;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Loads never run on two threads at once (the image caches take turns), and
// only the GUI thread touches the dialog.
struct LoadProgressState {
    wxString message;
    std::unique_ptr<wxProgressDialog> dialog;
    bool cancellable = false;
    bool running = false;
    double startTime = 0.0;
    double lastUpdateTime = 0.0;
    float lastFraction = 0.0f;
    LoadProgressClock clock;
};

LoadProgressState& State()
{
    static LoadProgressState state;
    return state;
}

double Now()
{
    const LoadProgressClock& clock = State().clock;
    return clock ? clock() : SteadySeconds();
}

bool CanShowDialog()
{
    // wxTheApp would cast a console application to a GUI one.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return vex::VexThread::IsMainThread() && app != nullptr && app->IsGUI();
}

}  // namespace

void BeginLoadProgress(const wxString& message, bool cancellable)
{
    LoadProgressState& state = State();
    state.dialog.reset();
    state.message = message;
    state.cancellable = cancellable;
    state.running = true;
    state.startTime = state.lastUpdateTime = Now();
    state.lastFraction = 0.0f;
}

bool ShowLoadProgress(float fraction)
{
    LoadProgressState& state = State();
    if (!state.running || !CanShowDialog())
        return true;
    const double now = Now();
    if (!state.dialog) {
        if (now - state.startTime >= 1.0) {
            int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH;
            if (state.cancellable)
                style |= wxPD_CAN_ABORT;
            state.dialog = std::make_unique<wxProgressDialog>(vex::TranslateWx("Progress"), state.message,
                                                              kProgressRange, nullptr, style);
        }
        return true;
    }
    if (now - state.lastUpdateTime >= 1.0) {
        state.lastFraction = fraction;
        state.lastUpdateTime = now;
        return state.dialog->Update(static_cast<int>(kProgressRange * fraction), wxString());
    }
    return true;
}

void EndLoadProgress()
{
    LoadProgressState& state = State();
    state.running = false;
    state.startTime = 0.0;
    state.dialog.reset();
}

void SetLoadProgressClock(LoadProgressClock clock)
{
    State().clock = std::move(clock);
}

wxProgressDialog* GetLoadProgressDialog()
{
    return State().dialog.get();
}
