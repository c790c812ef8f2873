#pragma once
// The wizard's resize run: a file job on its own worker thread, watched from
// the GUI thread, which shows its progress and lets the user abort it.
#include "common/resizebase/resizesavebase.h"

class FilterDoc;

// Resamples the wizard's document into its output file on a worker. The GUI
// thread polls it: no progress timer is armed and the worker never posts
// events, so a question shown on the GUI thread never stops the resampling.
class WizardResizer : public ResizeSaveBase {
public:
    WizardResizer() : ResizeSaveBase(true) {}
    // The worker calls this job's hooks until it ends.
    ~WizardResizer() override { JoinWorker(); }

    // Only an explicit Abort stops the worker; a pause does not hold it.
    bool ShouldAbort() override { return false; }
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    // The timer that would call this is never armed: the run polls instead.
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
    void OnFinished() override {}
    bool Prepare() override;

    // The running method's progress, 0..1; false while the job has not
    // started resampling (or has ended).
    bool ReadProgress(float* done);
    // Whether the worker got as far as its first step.
    bool HasWorkerRun() const { return workerRan_.load(); }

private:
    std::atomic<bool> workerRan_{false};
};

// What the run needs from the window that shows it.
class ResizeRunView {
public:
    virtual ~ResizeRunView() = default;
    // The pause between two looks at the job.
    virtual void Wait() = 0;
    // Shows progress in 0..kResizeProgressMax and handles the user's input;
    // false when the user asked to cancel.
    virtual bool Update(int value) = 0;
    // The user asked to cancel: true confirms the abort.
    virtual bool ConfirmAbort() = 0;
    // The user chose to go on after asking to cancel.
    virtual void ResumeAfterCancel() = 0;
};

inline constexpr int kResizeProgressMax = 1000;
// How often the GUI thread looks at the running job.
inline constexpr long kResizePollMs = 900;

// Resamples doc into its output file on a worker while view shows the
// progress. Failures have been reported (through the log) when it returns;
// the answer is whether the output file was written.
bool RunWizardResize(FilterDoc& doc, ResizeRunView& view);
