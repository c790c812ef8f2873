#include "common/trellis/threadwarmup.h"

#include <system_error>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "common/trellis/trellisthreads.h"

namespace trellis {

void StartTaskThreads()
{
    const int threads = RunThreads();
    if (threads <= 1)
        return;
    // The calling thread does the few empty items itself if no thread is
    // there yet; asking for the arena's threads is what starts them.
    tbb::task_arena arena(threads);
    arena.execute([threads] { tbb::parallel_for(0, threads, [](int) {}); });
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
