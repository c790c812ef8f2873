// The task library's threads, started once on the program's main thread,
// stay for the runs that come later, also for runs made on threads that come
// and go as the application's jobs and previews do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/trellis/columnworkers.h"
#include "common/trellis/threadwarmup.h"
#include "common/trellis/trellisthreads.h"

namespace {

int ProcessThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The exit code of the fresh copy of the program: 0 when the threads came
// and were still there after a job's thread had ended.
int ThreadsStayAfterAJobsThreadEnds()
{
    const int wanted = trellis::RunThreads();  // this thread and the library's
    trellis::StartTaskThreads();
    if (ProcessThreads() < wanted)
        return 2;  // not all there when it returned

    std::thread job([wanted] {
        trellis::ColumnWorkers workers(wanted);
        workers.ForChunks(1000, 1, [](int, int) {});
    });
    job.join();
    // Without a thread that holds on to the library, it ends its threads
    // within milliseconds of the job's thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ProcessThreads() >= wanted ? 0 : 1;
}

TEST(StartTaskThreadsTest, TheThreadsOutliveTheThreadOfAJob)
{
    if (trellis::RunThreads() < 2)
        GTEST_SKIP() << "one core: no thread to start";
    // A fresh copy of this program (a death test that re-executes it), in
    // which the task library has not run yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ThreadsStayAfterAJobsThreadEnds()), ::testing::ExitedWithCode(0), "");
}

// The exit code of the fresh copy of the program: 0 when a job's warm-up
// starts the threads before StartTaskThreads and leaves them alone after it.
// A warm-up beside a run whose threads are already there only has its items
// wait for threads the run has taken, and keeps the ones it got from the run.
int AJobsWarmUpStopsOnceTheThreadsAreHeld()
{
    {
        trellis::ThreadWarmUp first;
        if (!first.Started())
            return 1;
    }
    trellis::StartTaskThreads();
    trellis::ThreadWarmUp later;
    return later.Started() ? 2 : 0;
}

TEST(StartTaskThreadsTest, AJobsWarmUpIsLeftOutOnceTheThreadsAreStarted)
{
    if (trellis::RunThreads() < 2)
        GTEST_SKIP() << "one core: no thread to start";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(AJobsWarmUpStopsOnceTheThreadsAreHeld()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
