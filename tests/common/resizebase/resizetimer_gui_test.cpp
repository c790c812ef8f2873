// A threaded job's progress reaches the GUI thread through its 250 ms timer:
// only while armed, never while the job is paused, and no more once the run
// has ended. A job run synchronously on the GUI thread keeps the GUI alive
// itself, so a stop button still works.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <thread>

#include "common/resizebase/filtertimer.h"
#include "jobs_test_support.h"

using namespace jobtest;

namespace {

// A job that notes on which thread each progress report arrives.
class TimedJob : public TestJob {
public:
    TimedJob() : TestJob(true) {}
    bool OnProgress(float done, float rowsDone) override
    {
        threads.push_back(std::this_thread::get_id());
        return TestJob::OnProgress(done, rowsDone);
    }
    std::vector<std::thread::id> threads;
};

// Lets the GUI thread handle events for up to `ms` milliseconds, or until
// `done` answers true.
void Pump(
    long ms, const std::function<bool()>& done = [] { return false; })
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch watch;
    while (watch.Time() < ms && !done())
        loop->DispatchTimeout(20);
}

class ResizeTimerTest : public JobTest {};

}  // namespace

TEST_F(ResizeTimerTest, ReportsOnTheGuiThreadOnlyWhileArmedAndRunning)
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);

    FilterDoc doc;
    SetUpDocument(doc, WriteSource("source.bmp", 12, 8), dir.file("out.bmp"), 24, 16);
    Gate gate;
    HoldBeforeRow(gate, 3);
    TimedJob job;
    job.Restart();  // arms the timer
    job.Start(&doc, nullptr);
    gate.WaitUntilReached();

    Pump(10000, [&job] { return !job.progress.empty(); });
    ASSERT_FALSE(job.progress.empty()) << "no report within 10 s";
    EXPECT_FLOAT_EQ(job.progress.back(), 3.0f / 16.0f);
    for (std::thread::id id : job.threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    job.Pause();
    const size_t beforePause = job.progress.size();
    Pump(3 * FilterTimer::kPeriodMs);
    EXPECT_EQ(job.progress.size(), beforePause) << "reported while paused";
    job.Resume();

    gate.Open();
    job.Wait();
    EXPECT_TRUE(job.GetResult());
    const size_t afterRun = job.progress.size();
    Pump(3 * FilterTimer::kPeriodMs);
    EXPECT_EQ(job.progress.size(), afterRun) << "reported after the run";
    job.Shutdown();
}

TEST_F(ResizeTimerTest, SynchronousJobLetsTheGuiRunAndBeStoppedFromIt)
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);

    const std::string output = dir.file("out.bmp");
    WriteText(output, "the older file");
    FilterDoc doc;
    SetUpDocument(doc, WriteSource("source.bmp", 12, 8), output, 24, 64);
    doc.SetExistsPolicy(kExistsOverwrite);
    // The first row takes a moment, so the job's clock has passed its first
    // poll when it next asks whether to stop.
    FakeControl().beforeRow = [](int row, ResizeBase*) {
        if (row == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    TestJob job(false);
    int rowsWhenStopped = -1;
    // A "Stop" click waiting in the GUI's queue while the job runs.
    wxTheApp->CallAfter([&job, &rowsWhenStopped] {
        rowsWhenStopped = FakeControl().rowsWritten;
        job.Abort();
    });
    job.Start(&doc, nullptr);

    ASSERT_GE(rowsWhenStopped, 0) << "the GUI never ran during the job";
    EXPECT_LT(rowsWhenStopped, 64);
    EXPECT_LT(FakeControl().rowsWritten, 64);
    EXPECT_FALSE(job.GetResult());
    EXPECT_FALSE(job.progress.empty()) << "a job without a timer reports from its abort test";
    EXPECT_EQ(ReadAll(output), "the older file");
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}
