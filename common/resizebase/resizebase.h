#pragma once
// common/resizebase: resize jobs (in memory or into a file through a ".part" file) and their progress timer.
//
// A resize job: one resampling of a document's source image into an output
// (an encoder over a new file, or over an image in memory), run in the
// caller's thread or on a worker of its own, with progress, pause, resume and
// abort, ending with a boolean result.
//
// The job opens the output, clones the document's method, runs the clone from
// a source accessor into a destination accessor, closes the output and lets
// the subclass commit or discard it (Finish). Subclasses fill the hooks: the
// preview renders regions into memory, the wizard writes files through
// ResizeSaveBase.
//
// Threads: the job runs on the caller or on its worker; pause, resume, abort
// and progress queries come from the GUI thread. The flags they share are
// atomic; the method clone and the progress timer are guarded by "rb:f".
// Lock order: the timer's "ft" before "rb:f", never the other way round.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <wx/stopwatch.h>
#include <wx/string.h>

#include "common/method/imageaccessorbase.h"
#include "common/resizebase/partfile.h"
#include "vex/geometry.h"
#include "vex/pixelformat.h"
#include "vex/vexfile.h"
#include "vex/vexthread.h"

class Filter;
class FilterDoc;
class FilterTimer;
class FormatEncoder;
class ImageAccessor;
class LineBuffer;

namespace vex {
class VexImage;
}  // namespace vex

class ResizeBase : public AccessorOwner {
public:
    // Worker priority step of a threaded job.
    static constexpr int kWorkerPriority = 3;
    // A synchronous job on the GUI thread lets the GUI breathe this often.
    static constexpr long kPollIntervalMs = 100;

    // threaded: Start runs the job on a worker. withTimer: progress reaches
    // OnProgress from a 250 ms timer on the GUI thread instead of from the
    // abort test.
    ResizeBase(bool threaded, bool withTimer);
    // Stops and joins a worker that is still running.
    ~ResizeBase() override;
    ResizeBase(const ResizeBase&) = delete;
    ResizeBase& operator=(const ResizeBase&) = delete;

    // ---- hooks

    // The row the destination accessor converts output row `row` into.
    LineBuffer* GetLineBuffer(int row) override;
    // A row the encoder refused: the job fails and stops at its next test.
    void OnRowWriteFailed() override;
    void OnRowReadFailed() override;
    // Counts the rows that reached the output, for OnProgress.
    void OnRowWritten(int row) override;
    // The encoder's close has done `done` (0..1, rising) of the work it has
    // after the last row; told on the thread that closes. Kept for
    // GetJobProgress.
    virtual void OnClosingProgress(float done);
    // Asked at every abort test; a paused worker blocks here.
    virtual bool ShouldAbort();
    // The output has been closed: commit or discard it.
    virtual void Finish() = 0;
    // Whether runs reuse and fill the preview cache.
    virtual bool UsesPreviewCache() = 0;
    // The encoder's format nearest to the source's own.
    virtual vex::PixelFormat GetOutputFormat();
    virtual void OnRestart() = 0;
    // Progress: done, and the fraction of the output's rows that are written
    // (rows from the preview cache included), 0..1. True asks for an abort.
    // Called with "rb:f" held (and "ft" from the timer): answer true rather
    // than calling Abort or Shutdown here, which wait for the worker.
    virtual bool OnProgress(float done, float rowsDone) = 0;
    // First step of Shutdown, on the GUI thread.
    virtual void OnStop() = 0;
    // On the thread that ran the job, after it ran.
    virtual void OnFinished() = 0;
    // First step of the job; false cancels it.
    virtual bool Prepare() { return true; }

    // ---- control

    // Runs the job for doc: in the caller (returns when it ended) or on a new
    // worker (returns at once).
    void Start(FilterDoc* doc, void* context);
    // The job itself: the result, then OnFinished.
    void Execute();
    // Restarts the clock and the progress polling and arms the timer.
    void Restart();
    // Pauses nest: the clock stops at the first pause and runs again at the
    // matching last resume. The worker blocks at its next abort test.
    void Pause();
    void Resume();
    bool IsRunning() const;
    // Stops the job (once) and waits for its worker. A job whose output was
    // already committed keeps its success.
    void Abort();
    // Stops everything: timer, worker, method clone. On the GUI thread.
    void Shutdown();
    // Shutdown, then deletes the job (made with new). Runs once.
    void Destroy();
    // The abort test the running method asks once per row.
    bool CheckAbort();
    // Hands the job's progress and the rows written to OnProgress.
    void ReportProgress();
    // The job's progress, 0..1: the method's run, then the work after its
    // last row (closing the file; a JPEG with metadata rewrites all of it),
    // each counted as it goes, over the part of the job's time it is
    // expected to take. It never goes back, and reaches 1 exactly when the
    // output is complete. Takes "rb:f".
    float GetJobProgress();
    // Rows written into the output in this run. Read with acquire: the
    // pixels of that many rows are visible to the reader.
    int GetRowsWritten() const { return m_rowsWritten.load(std::memory_order_acquire); }

    wxString GetOutputPath() const;
    // The file the encoder writes until the output is complete: the one this
    // run created, else "<output>.part".
    wxString GetPartPath() const;

    bool GetResult() const { return m_result.load(); }
    bool IsAborted() const { return m_bAbort.load(); }
    bool IsPaused() const { return m_bPaused.load(); }
    bool IsThreaded() const { return m_bThreaded; }
    // Milliseconds the job has run, pauses left out.
    long GetElapsedMs() const { return m_watch.Time(); }
    FilterDoc* GetDocument() const { return m_doc; }
    void* GetContext() const { return m_context; }

    // Guards the method clone and the timer; the method's run clears its
    // progress state under it before freeing that state.
    vex::VexThreadLock& GetCloneLock() { return m_lock; }

    // The output goes into this image in memory instead of a file (the
    // preview's). Not owned.
    void SetTargetImage(vex::VexImage* image) { m_targetImage = image; }
    void SetSourceRect(const vex::FloatRect& rect) { m_srcRect = rect; }
    void SetDestRect(const vex::IntRect& rect) { m_dstRect = rect; }
    const vex::FloatRect& GetSourceRect() const { return m_srcRect; }
    const vex::IntRect& GetDestRect() const { return m_dstRect; }

protected:
    // Opens, runs the method, closes: the result.
    bool RunJob();
    bool RunJobSteps();
    bool OpenOutput();
    void CloseOutput();
    // Waits for the source rows OpenOutput left decoding (stopping their
    // decode first when `stop`); false when they could not all be decoded.
    bool FinishSourceLoad(bool stop);
    // Runs the method clone from m_source into m_dest.
    void RunMethod();
    // Sets the stop flag and fails the job, unless the output was committed
    // already. False when it was.
    bool RequestStop();
    // Fails the job without asking it to stop (unless already committed).
    void MarkFailed();
    // Marks the output as committed: from here on an abort no longer turns
    // the result false. False (and nothing marked) when the job has failed
    // or been asked to stop.
    bool Commit();
    // The committed output could not be put in place after all: the job fails.
    void RevokeCommit();
    // Waits for the worker to end and forgets it. Subclasses whose hooks the
    // worker calls do this in their own destructor, before their members go.
    void JoinWorker();
    // Rows the destination must receive for the output to be complete.
    int ExpectedRows() const { return m_dstRect.height; }
    // Clones the document's method with its settings into m_clone.
    bool CloneMethod();
    // Creates the file the encoder writes, beside the output (m_part, see
    // PartFile::Create). Null when nothing can be created, with the reason
    // in *error (EEXIST: every name tried is taken).
    vex::VexFilePtr CreatePartFile(uint32_t fileType, int* error);
    // Logs a failure about the output under the name the user chose (never
    // the ".part" file), with the reason on a second line: the system's
    // (errno) when known, else the codec's message. `key` holds one "%s".
    void LogOutputError(const char* key, int systemError, const std::string& codecMessage = {}) const;

    FilterDoc* m_doc = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<ImageAccessor> m_source;
    std::unique_ptr<ImageAccessor> m_dest;
    std::unique_ptr<FormatEncoder> m_encoder;  // owns the output file while open
    std::unique_ptr<LineBuffer> m_line;
    vex::VexImage* m_targetImage = nullptr;
    vex::FloatRect m_srcRect;
    vex::IntRect m_dstRect;
    // The ".part" file this run created. A file of that name that the job
    // did not make (another program's download, say) is never removed.
    PartFile m_part;
    // The encoder refused a row: the job failed for a reason worth telling.
    std::atomic<bool> m_bWriteFailed{false};

    std::unique_ptr<Filter> m_clone;       // under m_lock
    std::unique_ptr<FilterTimer> m_timer;  // under m_lock

private:
    class MyThread;

    // How far the job has got, for GetJobProgress.
    enum Stage : int {
        kStageRun,        // opening the output, running the method
        kStageFinishing,  // every row reached the encoder; the file is being finished
        kStageComplete,   // the output is complete (and committed)
    };
    // Resets the progress for a new run.
    void ResetProgress();

    bool m_bDestroyed = false;
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_result{true};
    std::atomic<bool> m_bCommitted{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bInRun{false};  // RunJob is on some thread's stack
    std::atomic<int> m_rowsWritten{0};  // released after each row's pixels
    std::mutex m_stopMutex;             // makes "stop" and "commit" exclusive
    wxStopWatch m_watch;
    long m_nextPoll = 0;
    int m_pauseDepth = 0;
    std::atomic<int> m_stage{kStageRun};
    // The part of the job's time the encoder's close is expected to take,
    // and how much of that work is done.
    std::atomic<float> m_finishingShare{0.0f};
    std::atomic<float> m_closingDone{0.0f};
    // Under m_lock, kept by GetJobProgress: the method's progress as last
    // seen (the method forgets it when its run ends).
    float m_runProgressSeen = 0.0f;
    std::unique_ptr<MyThread> m_thread;
    std::atomic<std::thread::id> m_workerId{};
    vex::VexThreadLock m_lock{"rb:f"};
    const bool m_bThreaded;
};
