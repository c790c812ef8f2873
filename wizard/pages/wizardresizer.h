#pragma once
// The wizard's resize run: a file job on its own worker thread, watched from
// the GUI thread, which shows its progress and lets the user abort it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <wx/string.h>

#include "common/resizebase/resizesavebase.h"

class FilterDoc;
class wxProgressDialog;

// Resamples the wizard's document into its output file on a worker. The GUI
// thread polls it: no progress timer is armed and the worker never posts
// events.
//
// While the user is asked whether to abort, the worker is held: it waits at
// its next row, or before its file takes the output's name, whichever comes
// first. Holding it is what makes the answer mean something: otherwise the
// file could be finished, and an older file of that name replaced, by the
// time the user says Yes.
class WizardResizer : public ResizeSaveBase {
public:
    WizardResizer() : ResizeSaveBase(true) {}
    // The worker calls this job's hooks until it ends.
    ~WizardResizer() override;

    // The worker's pause point before every row: it waits here while held.
    bool ShouldAbort() override;
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    // Shows `done` in the progress dialog the job was started with (its
    // context) and asks before an abort when its Cancel was pressed; true
    // asks for the abort. For a host that arms the job's progress timer: the
    // wizard's run polls the job instead and never calls it.
    bool OnProgress(float done, float rowsDone) override;
    void OnStop() override {}
    void OnFinished() override {}
    // Takes the progress dialog from the Start context; an existing output
    // follows the document's policy, as in every file job, which reports a
    // refusal itself.
    bool Prepare() override;
    // The last pause point comes before the file is committed.
    void Finish() override;

    // Holds the worker at its next pause point and stops the job's clock.
    // False (and nothing held) when the worker is already past its last pause
    // point: its result stands, whatever the user answers.
    bool Hold();
    // Lets a held worker go on.
    void Release();
    // Aborts a held job: the worker stops at the pause point it waits at,
    // and no file of the run takes the output's name.
    void AbortHeld();
    // Whether the worker waits at a pause point now.
    bool IsHeld() const;
    // Waits until the worker waits at a pause point, at most `timeout`; the
    // answer is whether it does.
    bool WaitUntilHeld(std::chrono::milliseconds timeout) const;

    // The job's progress (GetJobProgress), 0..1; false before the job began
    // resampling and after it was shut down.
    bool ReadProgress(float* done);
    // Whether the worker got as far as its first step.
    bool HasWorkerRun() const { return workerRan_.load(); }

    wxProgressDialog* GetProgressDialog() const { return progressDialog; }

private:
    // Waits while a hold is asked for; `lock` holds holdMutex_.
    void WaitWhileHeld(std::unique_lock<std::mutex>& lock);
    void LetGo();

    // The dialog OnProgress updates: the Start context. Not owned.
    wxProgressDialog* progressDialog = nullptr;
    std::atomic<bool> workerRan_{false};
    std::atomic<std::thread::id> worker_{};
    mutable std::mutex holdMutex_;
    mutable std::condition_variable holdChanged_;
    bool holdWanted_ = false;  // the GUI asked the worker to wait
    bool held_ = false;        // the worker waits
    bool committing_ = false;  // the worker is past its last pause point
};

// What the run needs from the window that shows it.
class ResizeRunView {
public:
    virtual ~ResizeRunView() = default;
    // The pause between two looks at the job.
    virtual void Wait() = 0;
    // How long the job has run, in milliseconds of its own clock (which
    // leaves out the time it was held); told before every Update.
    virtual void SetJobTime(long /*elapsedMs*/) {}
    // Shows progress in 0..kResizeProgressMax and handles the user's input;
    // false when the user asked to cancel.
    virtual bool Update(int value) = 0;
    // The user asked to cancel: true confirms the abort.
    virtual bool ConfirmAbort() = 0;
    // The user chose to go on after asking to cancel.
    virtual void ResumeAfterCancel() = 0;
};

inline constexpr int kResizeProgressMax = 1000;
// How often the GUI thread looks at the running job: a Cancel and the end of
// the job are seen within a tenth of a second.
inline constexpr long kResizePollMs = 50;
// How often the progress dialog shows the times; the bar follows the job at
// every look.
inline constexpr long kResizeProgressUpdateMs = 900;

// Before a run: when the output file exists and the document's policy would
// keep it (it was not there when the name was chosen), asks the overwrite
// question. Yes lets the run replace the file; the answer is false only for
// No, when the run must not start.
bool AgreeToReplaceAnExistingOutput(FilterDoc& doc);

// Resamples doc into its output file on a worker while view shows the
// progress. Every failure has been reported once (through the log) when it
// returns; the answer is whether the output file was written.
bool RunWizardResize(FilterDoc& doc, ResizeRunView& view);
// The same with a job of the caller's (made for this one run).
bool RunWizardResize(WizardResizer& job, FilterDoc& doc, ResizeRunView& view);
