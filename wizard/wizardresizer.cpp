#include "wizard/wizardresizer.h"

#include <algorithm>

#include <wx/log.h>

#include "common/document/filterdoc.h"
#include "common/method/filter.h"
#include "vex/translate.h"

bool WizardResizer::Prepare()
{
    workerRan_ = true;
    // An existing output follows the document's policy, as in every file job.
    return ResizeSaveBase::Prepare();
}

bool WizardResizer::ReadProgress(float* done)
{
    vex::VexLockGuard guard(GetCloneLock());
    if (!m_clone)
        return false;
    *done = m_clone->GetProgress();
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

bool RunWizardResize(FilterDoc& doc, ResizeRunView& view)
{
    WizardResizer job;
    job.Start(&doc, nullptr);
    while (job.IsRunning()) {
        view.Wait();
        float done = 0.0f;
        if (!job.ReadProgress(&done))
            continue;
        if (view.Update(ProgressValue(done)))
            continue;
        // The clock stops while the question is open; the resampling goes on.
        job.Pause();
        if (view.ConfirmAbort()) {
            // A job that completed its file meanwhile keeps its success.
            job.Abort();
            break;
        }
        job.Resume();
        view.ResumeAfterCancel();
    }
    // The worker has ended here: it left the loop on its own or was joined
    // by Abort. A job aborted after it committed its file keeps its success.
    const bool result = job.GetResult();
    // A worker that could not be started has said nothing yet.
    if (!result && !job.HasWorkerRun())
        wxLogError(L"%s", wxString::Format(vex::TranslateWx("Unable to create the file '%s'."),
                                           doc.GetOutputFullPath()));
    return result;
}
