#include "common/trellis/threadwarmup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "common/trellis/trellisthreads.h"

namespace trellis {

namespace {

// Has the task library create the threads of an arena of `threads` and
// returns once each of them runs. Every item waits until all of them run,
// each on a thread of its own: the library creates threads only while work
// waits for them, and the calling thread alone would finish empty items
// before most threads came. No more items than the library can have threads
// (it follows the cores the process may use), and the bound only keeps a
// fault from making the caller wait long; `stop`, when given, ends the
// waiting as well.
void RunOnEveryThread(int threads, const std::atomic<bool>* stop = nullptr)
{
    const int items = std::min(threads, tbb::info::default_concurrency());
    std::atomic<int> running{0};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            0, items,
            [&](int) {
                ++running;
                while (running.load() < items && std::chrono::steady_clock::now() < giveUp &&
                       !(stop != nullptr && stop->load()))
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            },
            tbb::simple_partitioner());
    });
}

// Set once StartTaskThreads has started the threads on a thread that keeps
// them: a job's warm-up then has nothing to do.
std::atomic<bool> g_threadsHeld{false};

}  // namespace

void StartTaskThreads()
{
    const int threads = RunThreads();
    if (threads <= 1)
        return;
    RunOnEveryThread(threads);
    g_threadsHeld = true;
}

ThreadWarmUp::ThreadWarmUp()
{
    const int threads = RunThreads();
    if (threads <= 1 || g_threadsHeld)
        return;
    try {
        // The threads stay while something holds on to the library: the
        // run's arena when it is made before this thread ends.
        m_thread = std::thread([this, threads] { RunOnEveryThread(threads, &m_stop); });
    } catch (const std::system_error&) {
        // No thread to spare: the run starts the threads itself.
    }
}

ThreadWarmUp::~ThreadWarmUp()
{
    StopWaiting();
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace trellis
