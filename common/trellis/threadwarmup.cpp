#include "common/trellis/threadwarmup.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "common/trellis/trellisthreads.h"

namespace trellis {

void StartTaskThreads()
{
    const int threads = RunThreads();
    if (threads <= 1)
        return;
    // Every item waits until all of them run, each on a thread of its own:
    // the library creates threads only while work waits for them, and the
    // calling thread alone would finish empty items before most threads
    // came. The bound keeps the start-up from waiting long where fewer
    // threads can come (more asked for than there are cores).
    std::atomic<int> running{0};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            0, threads,
            [&](int) {
                ++running;
                while (running.load() < threads && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            },
            tbb::simple_partitioner());
    });
}

ThreadWarmUp::ThreadWarmUp()
{
    const int threads = RunThreads();
    if (threads <= 1)
        return;
    try {
        // Asking an arena of that many threads for work makes the library
        // set itself up and create its threads; they stay for later arenas.
        m_thread = std::thread([threads] {
            tbb::task_arena arena(threads);
            arena.execute([threads] { tbb::parallel_for(0, threads, [](int) {}); });
        });
    } catch (const std::system_error&) {
        // No thread to spare: the run starts the threads itself.
    }
}

ThreadWarmUp::~ThreadWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace trellis
