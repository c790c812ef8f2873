// The threads of a run: every chunk of the work is done exactly once, on a
// thread with its own scratch slot; started work runs beside the caller,
// passes its failures on to Wait, and can be cancelled; the workers stay
// usable after either. Jobs share the threads with the started work, each
// with its failures and its wait of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/trellis/columnworkers.h"

using trellis::ColumnWorkers;

namespace {

// Counts how often every index was handed out and checks the slots.
struct Coverage {
    explicit Coverage(int count) : hits(static_cast<std::size_t>(count)) {}

    void Take(const ColumnWorkers& workers, int begin, int end)
    {
        const int slot = workers.ThisThreadSlot();
        if (slot < 0 || slot >= workers.Threads())
            badSlots++;
        for (int i = begin; i < end; ++i)
            hits[static_cast<std::size_t>(i)]++;
    }

    bool EachOnce() const
    {
        for (const auto& hit : hits)
            if (hit.load() != 1)
                return false;
        return badSlots.load() == 0;
    }

    std::vector<std::atomic<int>> hits;
    std::atomic<int> badSlots{0};
};

TEST(ColumnWorkersTest, EveryIndexIsDoneOnceWhetherWaitedForOrStarted)
{
    for (int threads : {1, 2, 4, 8})
        for (int count : {0, 1, 7, 1000})
            for (int grain : {1, 64}) {
                SCOPED_TRACE(::testing::Message()
                             << threads << " threads, " << count << " indexes, grain " << grain);
                ColumnWorkers workers(threads);
                Coverage waited(count);
                workers.ForChunks(count, grain, [&](int b, int e) { waited.Take(workers, b, e); });
                EXPECT_TRUE(waited.EachOnce());

                Coverage started(count);
                workers.Start(count, grain, [&](int b, int e) { started.Take(workers, b, e); });
                workers.Wait();
                EXPECT_TRUE(started.EachOnce());
            }
}

TEST(ColumnWorkersTest, StartedWorkRunsBesideTheCaller)
{
    // The chunks wait for a signal the caller gives only after Start has
    // returned; they would wait in vain if Start did them itself.
    ColumnWorkers workers(4);
    std::atomic<bool> callerWentOn{false};
    std::atomic<int> sawTheCaller{0};
    workers.Start(16, 1, [&](int begin, int end) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!callerWentOn.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        if (callerWentOn.load())
            sawTheCaller += end - begin;
    });
    callerWentOn = true;
    workers.Wait();
    EXPECT_EQ(sawTheCaller.load(), 16);
}

TEST(ColumnWorkersTest, AFailingChunkReachesWaitAndTheWorkersGoOn)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ColumnWorkers workers(threads);
        auto failAtFive = [](int begin, int end) {
            if (begin <= 5 && 5 < end)
                throw std::runtime_error("chunk 5 failed");
        };
        // With one thread the work is done inside Start, so the failure comes from there.
        EXPECT_THROW(
            {
                workers.Start(100, 1, failAtFive);
                workers.Wait();
            },
            std::runtime_error);
        Coverage after(50);
        workers.Start(50, 1, [&](int b, int e) { after.Take(workers, b, e); });
        workers.Wait();
        EXPECT_TRUE(after.EachOnce());
    }
}

TEST(ColumnWorkersTest, CancelledWorkEndsAndTheWorkersGoOn)
{
    ColumnWorkers workers(4);
    std::atomic<int> done{0};
    workers.Start(100000, 1, [&](int begin, int end) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        done += end - begin;
    });
    workers.Cancel();
    workers.Wait();
    EXPECT_LT(done.load(), 100000);

    Coverage after(300);
    workers.Start(300, 1, [&](int b, int e) { after.Take(workers, b, e); });
    workers.Wait();
    EXPECT_TRUE(after.EachOnce());
}

TEST(ColumnWorkersTest, JobsShareTheThreadsWithStartedWorkAndEachIsDoneOnce)
{
    for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        ColumnWorkers workers(threads);
        Coverage started(2000);
        Coverage first(700);
        Coverage second(1);
        ColumnWorkers::Job firstJob;
        ColumnWorkers::Job secondJob;
        workers.Start(2000, 3, [&](int b, int e) { started.Take(workers, b, e); });
        workers.Start(firstJob, 700, 1, [&](int b, int e) { first.Take(workers, b, e); });
        workers.Start(secondJob, 1, 1, [&](int b, int e) { second.Take(workers, b, e); });
        // Waited for in another order than started.
        secondJob.Wait();
        EXPECT_TRUE(second.EachOnce());
        workers.Wait();
        EXPECT_TRUE(started.EachOnce());
        firstJob.Wait();
        EXPECT_TRUE(first.EachOnce());

        // A job runs again once waited for.
        Coverage again(300);
        workers.Start(firstJob, 300, 1, [&](int b, int e) { again.Take(workers, b, e); });
        firstJob.Wait();
        EXPECT_TRUE(again.EachOnce());
    }
}

TEST(ColumnWorkersTest, AJobsFailureReachesOnlyItsOwnWait)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ColumnWorkers workers(threads);
        ColumnWorkers::Job failing;
        Coverage started(500);
        workers.Start(500, 1, [&](int b, int e) { started.Take(workers, b, e); });
        // With one thread the job is done inside Start, so the failure comes from there.
        EXPECT_THROW(
            {
                workers.Start(failing, 100, 1, [](int begin, int end) {
                    if (begin <= 5 && 5 < end)
                        throw std::runtime_error("chunk 5 failed");
                });
                failing.Wait();
            },
            std::runtime_error);
        EXPECT_NO_THROW(workers.Wait());
        EXPECT_TRUE(started.EachOnce());
    }
}

TEST(ColumnWorkersTest, AJobThatGoesWaitsForItsRunningChunks)
{
    // The chunks count themselves in and out; once the job is gone no chunk
    // may be running, or it would work on what its owner has freed.
    ColumnWorkers workers(4);
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    {
        ColumnWorkers::Job job;
        workers.Start(job, 100000, 1, [&](int begin, int end) {
            ++running;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            done += end - begin;
            --running;
        });
        while (done.load() == 0)
            std::this_thread::yield();
    }
    EXPECT_EQ(running.load(), 0);
    EXPECT_LT(done.load(), 100000) << "the chunks not begun are skipped";
}

}  // namespace
