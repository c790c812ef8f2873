#include "common/source/loadprogress.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "vex/translate.h"
#include "vex/vexthread.h"

namespace {

constexpr int kProgressRange = 32000;

// How often the waiting GUI thread looks at the decode and lets the windows
// repaint; the dialog itself changes at most once a second.
constexpr auto kWaitTurn = std::chrono::milliseconds(40);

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
    // The control that had the keyboard before the dialog took it.
    wxWeakRef<wxWindow> focusBefore;
    bool cancellable = false;
    bool running = false;
    double startSecond = 0.0;
    double lastUpdateSecond = 0.0;
    float lastFraction = 0.0f;
    LoadProgressClock clock;
    std::function<void()> waitHook;
};

LoadProgressState& State()
{
    static LoadProgressState state;
    return state;
}

// The whole second the clock is in.
double CurrentSecond()
{
    const LoadProgressClock& clock = State().clock;
    return std::floor(clock ? clock() : SteadySeconds());
}

// Closes the dialog, if one is shown, and gives the keyboard back to the
// control that had it, so that the user's keys work on at once.
void CloseDialog(LoadProgressState& state)
{
    if (!state.dialog)
        return;
    state.dialog.reset();
    if (wxWindow* focus = state.focusBefore.get())
        focus->SetFocus();
    state.focusBefore = nullptr;
}

// Runs a decode for the GUI thread and tells it when the decode has ended.
class LoadThread final : public vex::VexThread {
public:
    LoadThread(const std::function<bool(LoadReport&)>& decode, LoadReport& report)
        : decode_(decode), report_(report)
    {}

    void Entry() override
    {
        bool ok = false;
        try {
            ok = decode_(report_);
        } catch (...) {
            ok = false;  // a decode that throws has failed
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ok_ = ok;
        done_ = true;
        ended_.notify_all();
    }

    // Waits a turn for the decode; true once it has ended.
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return ended_.wait_for(lock, kWaitTurn, [this] { return done_; });
    }
    bool Succeeded() const { return ok_; }

private:
    const std::function<bool(LoadReport&)>& decode_;
    LoadReport& report_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool ok_ = false;
};

// Lets the windows repaint (and the dialog take its Cancel) while the GUI
// thread waits. Other input waits until the decode has ended: it might
// start another page change or another load.
void KeepWindowsPainted()
{
    long categories = wxEVT_CATEGORY_UI;
    if (GetLoadProgressDialog() != nullptr)
        categories |= wxEVT_CATEGORY_USER_INPUT;  // the dialog keeps the other windows disabled
    // A load may be asked for before any event loop runs.
    wxEventLoopGuarantor loop;
    wxEventLoopBase::GetActive()->YieldFor(categories);
}

}  // namespace

bool CanShowLoadProgress()
{
    // wxTheApp would cast a console application to a GUI one.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return vex::VexThread::IsMainThread() && app != nullptr && app->IsGUI();
}

void BeginLoadProgress(const wxString& message, bool cancellable)
{
    LoadProgressState& state = State();
    CloseDialog(state);
    state.message = message;
    state.cancellable = cancellable;
    state.running = true;
    state.startSecond = state.lastUpdateSecond = CurrentSecond();
    state.lastFraction = 0.0f;
}

bool ShowLoadProgress(float fraction)
{
    LoadProgressState& state = State();
    if (!state.running || !CanShowLoadProgress())
        return true;
    const double second = CurrentSecond();
    if (!state.dialog) {
        if (second > state.startSecond) {
            int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH;
            if (state.cancellable)
                style |= wxPD_CAN_ABORT;
            state.focusBefore = wxWindow::FindFocus();
            state.dialog = std::make_unique<wxProgressDialog>(vex::TranslateWx("Progress"), state.message,
                                                              kProgressRange, nullptr, style);
        }
        return true;
    }
    // A Cancel pressed between two updates counts at once.
    if (state.dialog->WasCancelled())
        return false;
    if (second > state.lastUpdateSecond) {
        state.lastFraction = fraction;
        state.lastUpdateSecond = second;
        return state.dialog->Update(static_cast<int>(kProgressRange * fraction), wxString());
    }
    return true;
}

void EndLoadProgress()
{
    LoadProgressState& state = State();
    state.running = false;
    state.startSecond = 0.0;
    CloseDialog(state);
}

bool RunLoadShowingProgress(const std::function<bool(LoadReport&)>& decode, const std::function<void()>& stop,
                            bool* cancelled)
{
    LoadReport report;
    bool wasCancelled = false;
    auto thread = std::make_unique<LoadThread>(decode, report);
    if (thread->Start() != 0) {
        thread.reset();
        const bool ok = decode(report);
        if (cancelled != nullptr)
            *cancelled = false;
        return ok;
    }
    while (!thread->WaitForEnd()) {
        if (State().waitHook)
            State().waitHook();
        if (!wasCancelled && !ShowLoadProgress(report.Fraction())) {
            wasCancelled = true;
            report.RequestStop();
            if (stop)
                stop();
            // The dialog goes at once; the decode ends at its next row or read.
            EndLoadProgress();
        }
        KeepWindowsPainted();
    }
    const bool ok = thread->Succeeded();
    thread.reset();  // joins
    if (cancelled != nullptr)
        *cancelled = wasCancelled;
    return ok && !wasCancelled;
}

void SetLoadProgressClock(LoadProgressClock clock)
{
    State().clock = std::move(clock);
}

void SetLoadWaitHook(std::function<void()> hook)
{
    State().waitHook = std::move(hook);
}

wxProgressDialog* GetLoadProgressDialog()
{
    return State().dialog.get();
}
