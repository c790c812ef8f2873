#pragma once
// The progress dialog of a decode. A decode on the GUI thread can take a
// while for a large file; once the clock has passed a whole second since it
// began, a cancellable "Progress" dialog appears and is updated at most once
// a second. Decodes on worker threads, and processes without a GUI, show
// nothing and are never cancelled here.
//
// On the GUI thread the decode itself runs on a thread of its own
// (RunLoadShowingProgress) while the GUI thread shows the dialog and keeps
// the windows painted: a codec may spend seconds in one step (an interlaced
// PNG is decoded whole when it is opened), and the windows must not freeze
// meanwhile.
#include <atomic>
#include <functional>

#include <wx/string.h>

class wxProgressDialog;

// Seconds from any fixed point, never going backwards.
using LoadProgressClock = std::function<double()>;

// Starts timing a decode; any dialog left from before is closed.
void BeginLoadProgress(const wxString& message, bool cancellable);
// Shows the fraction done, creating the dialog once a whole second boundary
// has passed since the start and updating it at most once a second. False
// when the user cancelled in the dialog.
bool ShowLoadProgress(float fraction);
// Ends the decode's progress and closes its dialog.
void EndLoadProgress();

// Whether a load on the calling thread shows its progress: it is the GUI
// thread of a GUI process.
bool CanShowLoadProgress();

// What a decode running for the GUI thread shares with it.
class LoadReport {
public:
    // The decode's side: how far it has come, and whether to stop.
    void SetFraction(float fraction) { fraction_.store(fraction); }
    bool StopRequested() const { return stop_.load(); }

    // The GUI thread's side.
    float Fraction() const { return fraction_.load(); }
    void RequestStop() { stop_.store(true); }

private:
    std::atomic<float> fraction_{0.0f};
    std::atomic<bool> stop_{false};
};

// For a decode asked for on the GUI thread, between BeginLoadProgress and
// EndLoadProgress: runs decode(report) on a thread of its own and waits for
// it, meanwhile showing the progress (ShowLoadProgress with the reported
// fraction) and letting the windows repaint. Until the dialog shows, the
// windows take no input; the input waits for the decode's end. Cancel in the
// dialog closes it at once, asks the decode to stop (report and `stop`,
// which may end a codec's read) and waits for it to end. Answers what the
// decode answered, or false after a cancel, which *cancelled tells.
// Without a thread to spare the decode runs here, showing nothing.
bool RunLoadShowingProgress(const std::function<bool(LoadReport&)>& decode, const std::function<void()>& stop,
                            bool* cancelled);

// For tests: replaces the clock (an empty function restores the monotonic
// system clock); runs `hook` on the GUI thread at every turn of its wait for
// a decode, also after a cancel (an empty function: nothing); and the dialog
// being shown (null when none).
void SetLoadProgressClock(LoadProgressClock clock);
void SetLoadWaitHook(std::function<void()> hook);
wxProgressDialog* GetLoadProgressDialog();
