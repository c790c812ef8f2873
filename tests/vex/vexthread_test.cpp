// Worker threads with pause and join, and named locks that wake up with the first thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "vex/vexthread.h"

namespace {

using vex::VexLockGuard;
using vex::VexThread;
using vex::VexThreadLock;

// Waits until a condition holds; fails the test after a generous limit so
// that a fault shows as a failure rather than a hang.
template <class Condition> bool WaitFor(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts its rounds until asked to stop, honouring pauses between rounds.
class Worker : public VexThread {
public:
    ~Worker() override { Join(); }

    void Entry() override
    {
        onMainThread = VexThread::IsMainThread();
        while (!stop) {
            TestDestroy();
            ++rounds;
            VexThread::Sleep(1);
        }
        // Linger so that a caller that does not wait would see unfinished work.
        VexThread::Sleep(30);
        finished = true;
    }

    // The rounds stop changing once the pause has taken effect.
    int SettledRounds()
    {
        int last = rounds;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            const int now = rounds;
            if (now == last)
                return now;
            last = now;
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> onMainThread{true};
    std::atomic<int> rounds{0};
};

TEST(VexThreadLock, DoesNothingBeforeTheFirstThreadStarts)
{
    // In a fresh process no thread has started yet; after an earlier test
    // (repeated runs) switching threading off gives the same state.
    if (vex::ThreadsEnabled())
        vex::DisableThreads();
    VexThreadLock lock("test:inert");
    EXPECT_FALSE(lock.IsActive());
    EXPECT_TRUE(lock.IsRegistered());

    ASSERT_TRUE(lock.Lock());
    bool otherGotIt = false;
    std::thread other([&] {  // with a real mutex this would block until the unlock below
        lock.Lock();
        otherGotIt = true;
        lock.Unlock();
    });
    other.join();
    EXPECT_TRUE(otherGotIt);
    lock.Unlock();
    lock.Unlock();  // unbalanced unlocks are harmless while inert
}

TEST(VexThread, StartWakesTheWaitingLocksAndJoinsOnDelete)
{
    VexThreadLock before("test:before");
    EXPECT_TRUE(VexThread::IsMainThread());

    auto* worker = new Worker;
    EXPECT_FALSE(worker->IsRunning());
    ASSERT_EQ(worker->Start(3), 0);
    EXPECT_TRUE(vex::ThreadsEnabled());
    EXPECT_TRUE(before.IsActive());
    EXPECT_TRUE(WaitFor([&] { return worker->rounds > 0; }));
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_FALSE(worker->onMainThread);

    // A second start of another thread keeps the same state.
    auto* second = new Worker;
    ASSERT_EQ(second->Start(1), 0);
    EXPECT_TRUE(before.IsActive());

    VexThreadLock after("test:after");
    EXPECT_TRUE(after.IsActive());
    EXPECT_FALSE(after.IsRegistered());

    worker->stop = true;
    second->stop = true;
    VexThread::Delete(worker);
    delete second;  // the subclass joins in its destructor
}

TEST(VexThread, DeleteReturnsOnlyAfterTheWorkEnded)
{
    std::atomic<bool> finished{false};
    class Finisher : public VexThread {
    public:
        explicit Finisher(std::atomic<bool>& flag) : flag_(flag) {}
        ~Finisher() override { Join(); }
        void Entry() override
        {
            VexThread::Sleep(50);
            flag_ = true;
        }

    private:
        std::atomic<bool>& flag_;
    };
    auto* thread = new Finisher(finished);
    ASSERT_EQ(thread->Start(), 0);
    VexThread::Delete(thread);
    EXPECT_TRUE(finished);
    VexThread::Delete(nullptr);
}

// Workers that do not join in their own destructor, and whose work uses
// their members after a moment. Deleting one at once must still let the work
// run to its end on a whole object: no pure virtual call because the
// subclass is already gone, no write into destroyed members.
class MemberUser : public VexThread {
public:
    explicit MemberUser(std::atomic<int>& completed) : completed_(completed) {}

    void Entry() override
    {
        VexThread::Sleep(2);
        for (int& value : values_)
            value = 7;
        if (std::accumulate(values_.begin(), values_.end(), 0) == 7 * 64)
            ++completed_;
    }

private:
    std::vector<int> values_ = std::vector<int>(64, 0);
    std::atomic<int>& completed_;
};

// The same with a stricter alignment, which the compiler allocates and frees
// through the aligned forms of new and delete.
class alignas(64) AlignedMemberUser : public MemberUser {
public:
    using MemberUser::MemberUser;
};

template <class WorkerType> int StartAndDeleteAtOnce(int count)
{
    std::atomic<int> completed{0};
    for (int i = 0; i < count; ++i) {
        VexThread* worker = new WorkerType(completed);
        EXPECT_EQ(worker->Start(), 0);
        delete worker;
    }
    std::unique_ptr<WorkerType> owned = std::make_unique<WorkerType>(completed);
    EXPECT_EQ(owned->Start(), 0);
    owned.reset();
    return completed;
}

TEST(VexThread, DeletingAWorkerAtOnceLetsItsWorkFinishOnAWholeObject)
{
    constexpr int kRounds = 20;
    EXPECT_EQ(StartAndDeleteAtOnce<MemberUser>(kRounds), kRounds + 1);
    EXPECT_EQ(StartAndDeleteAtOnce<AlignedMemberUser>(kRounds), kRounds + 1);
}

TEST(VexThread, PauseHoldsTheWorkerAtItsCheckPointUntilResumed)
{
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return worker.rounds > 0; }));

    worker.Pause();
    EXPECT_TRUE(worker.IsPaused());
    EXPECT_FALSE(worker.IsRunning());
    const int held = worker.SettledRounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(worker.rounds, held);

    worker.Resume();
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(WaitFor([&] { return worker.rounds > held; }));

    worker.stop = true;
    worker.Join();
    EXPECT_TRUE(worker.finished);
}

TEST(VexThread, DeletingAPausedWorkerResumesItFirst)
{
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return worker.rounds > 0; }));
    worker.Pause();
    worker.SettledRounds();
    worker.stop = true;
    worker.Join();  // would wait forever on a paused worker
    EXPECT_TRUE(worker.finished);
}

TEST(VexThread, PriorityChangesOnlyBetweenCreationAndRun)
{
    Worker worker;
    worker.SetPriority(2);  // not started: ignored
    EXPECT_EQ(worker.PriorityStep(), 3);
    ASSERT_EQ(worker.Start(1), 0);
    EXPECT_EQ(worker.PriorityStep(), 1);
    worker.SetPriority(4);  // running: ignored
    worker.SetPriority(6);  // no such step
    EXPECT_EQ(worker.PriorityStep(), 1);
    worker.stop = true;
}

TEST(VexThreadLock, SharedCounterFromFourThreadsIsExact)
{
    VexThreadLock lock("test:counter");
    long counter = 0;  // plain on purpose: only the lock protects it
    constexpr int kRounds = 100000;

    class Adder : public VexThread {
    public:
        Adder(VexThreadLock& lock, long& counter) : lock_(lock), counter_(counter) {}
        ~Adder() override { Join(); }
        void Entry() override
        {
            for (int i = 0; i < kRounds; ++i) {
                VexLockGuard outer(lock_);
                VexLockGuard inner(lock_);  // recursive: the owner may re-enter
                counter_ = counter_ + 1;
            }
        }

    private:
        VexThreadLock& lock_;
        long& counter_;
    };

    std::vector<std::unique_ptr<Adder>> adders;
    for (int i = 0; i < 4; ++i)
        adders.push_back(std::make_unique<Adder>(lock, counter));
    for (auto& adder : adders)
        ASSERT_EQ(adder->Start(), 0);
    EXPECT_TRUE(lock.IsActive());
    adders.clear();  // joins all four
    EXPECT_EQ(counter, 4L * kRounds);
}

// Switches threading off and on again; its own suite, defined last, so that
// it runs after the others when the whole file runs in one process.
TEST(ThreadingShutdown, LockMadeAfterTheStartSurvivesDisableThreads)
{
    vex::DisableThreads();  // a known state whatever ran before
    VexThreadLock early("test:early");
    {
        Worker worker;
        ASSERT_EQ(worker.Start(), 0);
        worker.stop = true;
    }
    VexThreadLock late("test:late");
    ASSERT_TRUE(early.IsActive());
    ASSERT_TRUE(late.IsActive());

    vex::DisableThreads();
    EXPECT_FALSE(vex::ThreadsEnabled());
    EXPECT_FALSE(early.IsActive());
    EXPECT_FALSE(early.IsRegistered());
    EXPECT_TRUE(late.IsActive());
    late.Lock();
    late.Unlock();

    // The registry starts afresh: a new lock waits in it and a start wakes it.
    VexThreadLock next("test:next");
    EXPECT_TRUE(next.IsRegistered());
    EXPECT_FALSE(next.IsActive());
    Worker worker;
    ASSERT_EQ(worker.Start(), 0);
    EXPECT_TRUE(next.IsActive());
    worker.stop = true;
}

}  // namespace
