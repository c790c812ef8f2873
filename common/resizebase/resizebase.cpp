#include "common/resizebase/resizebase.h"

#include <algorithm>
#include <thread>

#include <wx/evtloop.h>

#include "common/method/filter.h"
#include "common/resizebase/filtertimer.h"
#include "common/trellis/threadwarmup.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/linebuffer.h"

// The worker: runs the job once.
class ResizeBase::MyThread : public vex::VexThread {
public:
    explicit MyThread(ResizeBase* job) : m_job(job) {}
    // Entry uses the job, so the work must be over before anything goes.
    ~MyThread() override { Join(); }

    void Entry() override
    {
        m_job->m_workerId.store(std::this_thread::get_id());
        m_job->Execute();
    }

private:
    ResizeBase* m_job;
};

namespace {

// Short of the end until the output is complete: a progress dialog takes
// its end for the end of the job.
constexpr float kShortOfComplete = 0.999f;
// The most of a job's time that closing its output is expected to take.
constexpr float kMaxFinishingShare = 0.9f;

// Lets pending GUI events run while a job blocks the GUI thread. Without a
// running event loop (tests, command-line tools) there is nothing to do.
void YieldToGui()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->Yield(true);
}

}  // namespace

ResizeBase::ResizeBase(bool threaded, bool withTimer) : m_bThreaded(threaded)
{
    if (withTimer)
        m_timer = std::make_unique<FilterTimer>(this);
}

ResizeBase::~ResizeBase()
{
    // A subclass that lets the worker call its hooks must already have
    // joined it (JoinWorker in its own destructor); this is the last resort
    // for the base's own members.
    RequestStop();
    JoinWorker();
    if (m_timer)
        m_timer->Disarm();
}

LineBuffer* ResizeBase::GetLineBuffer(int /*row*/)
{
    return m_line.get();
}

void ResizeBase::OnRowWriteFailed()
{
    m_bWriteFailed = true;
    RequestStop();
}

void ResizeBase::OnRowReadFailed()
{
    RequestStop();
}

void ResizeBase::OnRowWritten(int /*row*/)
{
    // Release: a reader that sees the count also sees the row's pixels.
    m_rowsWritten.fetch_add(1, std::memory_order_release);
}

bool ResizeBase::ShouldAbort()
{
    // Only the worker may ask its own thread; that is also where it blocks
    // while the job is paused.
    if (m_thread && std::this_thread::get_id() == m_workerId.load())
        return m_thread->TestDestroy();
    return false;
}

void ResizeBase::Start(FilterDoc* doc, void* context)
{
    JoinWorker();  // a previous run's worker
    m_doc = doc;
    m_context = context;
    {
        // Each run starts with a clean result.
        std::lock_guard<std::mutex> guard(m_stopMutex);
        m_bAbort = false;
        m_result = true;
        m_bCommitted = false;
    }
    m_rowsWritten.store(0, std::memory_order_release);
    ResetProgress();
    if (!m_bThreaded) {
        Execute();
        return;
    }
    m_thread = std::make_unique<MyThread>(this);
    if (m_thread->Start(kWorkerPriority) != 0) {
        m_thread.reset();
        RequestStop();
    }
}

void ResizeBase::Execute()
{
    bool ok = RunJob();
    {
        std::lock_guard<std::mutex> guard(m_stopMutex);
        if (!m_bCommitted) {
            if (m_bAbort)
                ok = false;
            if (ok)
                m_bCommitted = true;
        }
        m_result = ok;
    }
    OnFinished();
}

void ResizeBase::Restart()
{
    m_watch.Start(0);
    // Start forgets the clock's pauses; keep it stopped while we are paused.
    for (int i = 0; i < m_pauseDepth; ++i)
        m_watch.Pause();
    m_nextPoll = 0;
    m_bAbort = false;
    if (m_timer)
        m_timer->Arm();
    OnRestart();
}

void ResizeBase::Pause()
{
    if (m_pauseDepth++ == 0) {
        m_bPaused = true;
        if (m_thread)
            m_thread->Pause();
    }
    m_watch.Pause();
}

void ResizeBase::Resume()
{
    if (m_pauseDepth == 0)
        return;
    m_watch.Resume();
    if (--m_pauseDepth == 0) {
        if (m_thread)
            m_thread->Resume();
        m_bPaused = false;
    }
}

bool ResizeBase::IsRunning() const
{
    return m_thread && m_thread->IsRunning();
}

void ResizeBase::Abort()
{
    RequestStop();
    // A paused worker would never reach its next abort test.
    while (m_pauseDepth > 0)
        Resume();
    JoinWorker();
}

void ResizeBase::Shutdown()
{
    // "ft" is never taken while "rb:f" is held.
    if (m_timer)
        m_timer->Disarm();
    {
        vex::VexLockGuard guard(m_lock);
        OnStop();
    }
    RequestStop();
    while (m_pauseDepth > 0)
        Resume();
    // The worker takes "rb:f" itself, so it is joined without holding it;
    // and it still looks at the timer, so the timer goes after it.
    JoinWorker();
    std::unique_ptr<FilterTimer> timer;
    {
        vex::VexLockGuard guard(m_lock);
        timer = std::move(m_timer);
        // A job running in this very thread (Shutdown from an event handled
        // while it yields) is still using its clone; the next Shutdown or
        // the destructor frees it.
        if (!m_bInRun)
            m_clone.reset();
    }
}

void ResizeBase::Destroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    Shutdown();
    delete this;
}

bool ResizeBase::CheckAbort()
{
    if (!m_bThreaded && vex::VexThread::IsMainThread() && m_watch.Time() > m_nextPoll) {
        if (!m_timer)
            ReportProgress();
        YieldToGui();
        m_nextPoll = m_watch.Time() + kPollIntervalMs;
    }
    if (!m_bAbort.load() && ShouldAbort())
        RequestStop();
    return m_bAbort.load();
}

void ResizeBase::ReportProgress()
{
    bool stop = false;
    {
        vex::VexLockGuard guard(m_lock);
        // The rows a method has computed may still wait in a later stage
        // (the unsharp mask holds some back): only rows that reached the
        // output count, so a reader never shows rows that are not there.
        if (m_clone) {
            const int expected = ExpectedRows();
            const float rows = expected > 0 ? std::min(1.0f, float(GetRowsWritten()) / float(expected))
                                            : m_clone->GetOutputProgress();
            stop = OnProgress(GetJobProgress(), rows);
        }
    }
    if (stop)
        RequestStop();
}

float ResizeBase::GetJobProgress()
{
    vex::VexLockGuard guard(m_lock);
    const float share = m_finishingShare.load();
    switch (m_stage.load()) {
    case kStageComplete:
        return 1.0f;
    case kStageFinishing:
        return std::min(1.0f - share + share * m_closingDone.load(), kShortOfComplete);
    default:
        // The method forgets its progress when its run ends, while the rows
        // may still be on their way into the file.
        if (m_clone)
            m_runProgressSeen = std::max(m_runProgressSeen, std::clamp(m_clone->GetProgress(), 0.0f, 1.0f));
        return std::min((1.0f - share) * m_runProgressSeen, kShortOfComplete);
    }
}

void ResizeBase::ResetProgress()
{
    vex::VexLockGuard guard(m_lock);
    m_stage = kStageRun;
    m_finishingShare = 0.0f;
    m_closingDone = 0.0f;
    m_runProgressSeen = 0.0f;
}

void ResizeBase::OnClosingProgress(float done)
{
    // Told in rising steps by one thread; a value out of range is no reason
    // to move the bar back or past its end.
    m_closingDone = std::clamp(done, m_closingDone.load(), 1.0f);
}

bool ResizeBase::RequestStop()
{
    std::lock_guard<std::mutex> guard(m_stopMutex);
    if (m_bCommitted)
        return false;
    m_result = false;
    m_bAbort = true;
    return true;
}

void ResizeBase::MarkFailed()
{
    std::lock_guard<std::mutex> guard(m_stopMutex);
    if (!m_bCommitted)
        m_result = false;
}

bool ResizeBase::Commit()
{
    std::lock_guard<std::mutex> guard(m_stopMutex);
    if (m_bAbort || !m_result)
        return false;
    m_bCommitted = true;
    return true;
}

void ResizeBase::RevokeCommit()
{
    std::lock_guard<std::mutex> guard(m_stopMutex);
    m_bCommitted = false;
    m_result = false;
}

void ResizeBase::JoinWorker()
{
    if (!m_thread)
        return;
    // The worker cannot wait for itself; its owner joins it later.
    if (std::this_thread::get_id() == m_workerId.load())
        return;
    // Joined before the pointer is cleared: the worker reads it until the end.
    m_thread->Join();
    m_thread.reset();
    m_workerId.store(std::thread::id());
}

bool ResizeBase::RunJob()
{
    m_bInRun = true;
    const bool result = RunJobSteps();
    m_bInRun = false;
    return result;
}

bool ResizeBase::RunJobSteps()
{
    if (!Prepare()) {
        MarkFailed();
        return false;
    }
    // The run's threads start while the output is opened; the run need not
    // wait for all of them to be there.
    trellis::ThreadWarmUp warmUp;
    const bool opened = OpenOutput();
    if (!opened) {
        MarkFailed();
        FinishSourceLoad(true);
        CloseOutput();
        return false;
    }
    // Threads the warm-up is still waiting for are busy elsewhere; the ones
    // it has must not wait for them while the run needs them.
    warmUp.StopWaiting();
    if (m_encoder)
        m_finishingShare = std::clamp(m_encoder->FinishingShare(), 0.0f, kMaxFinishingShare);
    if (CloneMethod()) {
        RunMethod();
    } else {
        MarkFailed();
    }
    // Every row has reached the encoder: what is left is finishing the file,
    // whose progress the encoder tells while it closes.
    if (m_encoder && m_encoder->GetRow() >= ExpectedRows() && !m_bAbort) {
        m_encoder->SetClosingProgress([this](float done) { OnClosingProgress(done); });
        m_stage = kStageFinishing;
    }
    if (m_timer)
        m_timer->Disarm();
    // A run that went to its end has read every source row, so a source
    // that fails now failed in its last rows: the image is not whole.
    // Rows no longer needed are not decoded.
    if (!FinishSourceLoad(m_bAbort || !m_result))
        MarkFailed();
    // A run that stopped early without an abort (a refused source row, no
    // memory) still must not pass for a finished image.
    if (m_encoder && m_encoder->GetRow() < ExpectedRows())
        MarkFailed();
    if (m_bAbort)
        MarkFailed();
    CloseOutput();
    if (m_result)
        m_stage = kStageComplete;
    return m_result;
}
