#include "wizard/pages/wizardresizer.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/progdlg.h>

#include "common/document/existingoutputtext.h"
#include "common/document/filterdoc.h"
#include "common/method/filter.h"
#include "vex/translate.h"
#include "wizard/app/messageboxes.h"

WizardResizer::~WizardResizer()
{
    // A worker left waiting would never end.
    LetGo();
    JoinWorker();
}

bool WizardResizer::Prepare()
{
    worker_ = std::this_thread::get_id();
    workerRan_ = true;
    progressDialog = static_cast<wxProgressDialog*>(GetContext());
    // A refusal (a file the user has not agreed to lose, a folder in the
    // way) has been reported by the base class, with its reason.
    return ResizeSaveBase::Prepare();
}

bool WizardResizer::ShouldAbort()
{
    if (std::this_thread::get_id() == worker_.load()) {
        std::unique_lock<std::mutex> lock(holdMutex_);
        WaitWhileHeld(lock);
    }
    // The thread's own pause point comes after ours; Hold paused it too.
    return ResizeSaveBase::ShouldAbort();
}

void WizardResizer::Finish()
{
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        WaitWhileHeld(lock);
        // From here on the file may take the output's name: a hold asked for
        // now comes too late to change that.
        committing_ = true;
    }
    // An abort while the worker waited above leaves the ".part" file
    // uncommitted: the base class removes it.
    ResizeSaveBase::Finish();
}

void WizardResizer::WaitWhileHeld(std::unique_lock<std::mutex>& lock)
{
    if (!holdWanted_)
        return;
    held_ = true;
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return !holdWanted_; });
    held_ = false;
}

bool WizardResizer::Hold()
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        if (committing_)
            return false;
        holdWanted_ = true;
    }
    // Stops the clock, so the time of the question is not counted.
    Pause();
    return true;
}

void WizardResizer::LetGo()
{
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holdWanted_ = false;
    }
    holdChanged_.notify_all();
}

void WizardResizer::Release()
{
    LetGo();
    Resume();
}

void WizardResizer::AbortHeld()
{
    // The stop comes first: a worker let go before it would run on and
    // could still commit its file.
    RequestStop();
    LetGo();
    Abort();
}

bool WizardResizer::IsHeld() const
{
    std::lock_guard<std::mutex> lock(holdMutex_);
    return held_;
}

bool WizardResizer::WaitUntilHeld(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(holdMutex_);
    return holdChanged_.wait_for(lock, timeout, [this] { return held_; });
}

bool WizardResizer::ReadProgress(float* done)
{
    vex::VexLockGuard guard(GetCloneLock());
    if (!m_clone)
        return false;
    *done = GetJobProgress();
    return true;
}

namespace {

// The progress value shown for a fraction done. It stays below the maximum
// while the job runs: a dialog that reaches its maximum hides itself and
// gives the wizard back while the file is still being closed and renamed.
int ProgressValue(float done)
{
    const int value = static_cast<int>(done * float(kResizeProgressMax));
    return std::clamp(value, 0, kResizeProgressMax - 1);
}

}  // namespace

bool WizardResizer::OnProgress(float done, float /*rowsDone*/)
{
    if (progressDialog == nullptr || progressDialog->Update(ProgressValue(done), wxString()))
        return false;
    if (AskYesNo(vex::TranslateWx("Are you sure you want to abort?"), nullptr, wxString()))
        return true;
    progressDialog->Resume();
    return false;
}

bool AgreeToReplaceAnExistingOutput(FilterDoc& doc)
{
    if (doc.GetExistsPolicy() != kExistsFail || !doc.OutputExists())
        return true;
    if (!AskYesNo(wxString::Format(OverwriteQuestionText(), doc.GetOutputFullPath()), nullptr, wxString()))
        return false;
    doc.SetExistsPolicy(kExistsOverwrite);
    return true;
}

bool RunWizardResize(FilterDoc& doc, ResizeRunView& view)
{
    WizardResizer job;
    return RunWizardResize(job, doc, view);
}

bool RunWizardResize(WizardResizer& job, FilterDoc& doc, ResizeRunView& view)
{
    job.Start(&doc, nullptr);
    int shown = 0;
    // The view is shown and looked at before the first wait, so it neither
    // starts blank nor misses a Cancel given before the resampling began.
    while (job.IsRunning()) {
        float done = 0.0f;
        if (job.ReadProgress(&done))
            shown = ProgressValue(done);
        view.SetJobTime(job.GetElapsedMs());
        if (!view.Update(shown)) {
            if (job.Hold()) {
                if (view.ConfirmAbort()) {
                    job.AbortHeld();
                    break;
                }
                job.Release();
            }
            // Past its last pause point the job ends as it ends, and the
            // user is not asked a question whose answer would not count.
            view.ResumeAfterCancel();
        }
        view.Wait();
    }
    // The worker has ended here: it left the loop on its own or was joined
    // by the abort.
    const bool result = job.GetResult();
    // A worker that could not be started has said nothing yet; every other
    // failure was reported by the job.
    if (!result && !job.HasWorkerRun())
        wxLogError(L"%s", wxString::Format(vex::TranslateWx("Unable to create the file '%s'."),
                                           doc.GetOutputFullPath()));
    return result;
}
