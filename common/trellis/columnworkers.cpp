#include "common/trellis/columnworkers.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace trellis {

// The run's own arena: as many threads as asked, whatever else the process
// runs with the task library. One slot is kept for the calling thread, so
// while it does other work beside started chunks the others keep going.
struct ColumnWorkers::Arena {
    explicit Arena(int threads) : arena(threads) {}
    tbb::task_arena arena;
    tbb::task_group started;
};

ColumnWorkers::ColumnWorkers(int threads) : m_threads(std::max(threads, 1))
{
    if (m_threads > 1)
        m_arena = std::make_unique<Arena>(m_threads);
}

ColumnWorkers::~ColumnWorkers()
{
    if (m_arena) {
        Cancel();
        try {
            Wait();
        } catch (...) {
            // A failed chunk of work nobody waited for: the run that started
            // it is already failing.
        }
    }
}

void ColumnWorkers::ForChunks(int count, int grain, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    if (!m_arena || count <= grain) {
        work(0, count);
        return;
    }
    m_arena->arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, std::size_t(grain)),
                          [&](const tbb::blocked_range<int>& range) { work(range.begin(), range.end()); });
    });
}


void ColumnWorkers::Start(int count, int grain, std::function<void(int, int)> work)
{
    m_started = std::move(work);
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    if (!m_arena) {
        m_started(0, count);
        return;
    }
    // Enqueued into the arena rather than spawned by this thread, which does
    // not join the arena for it: the work starts on the arena's threads
    // whatever this thread does until Wait.
    m_arena->arena.enqueue(m_arena->started.defer([this, count, grain] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, std::size_t(grain)),
                          [this](const tbb::blocked_range<int>& range) { m_started(range.begin(), range.end()); });
    }));
}

void ColumnWorkers::Wait()
{
    if (m_arena)
        m_arena->arena.execute([&] { m_arena->started.wait(); });
}

void ColumnWorkers::Cancel()
{
    if (m_arena)
        m_arena->started.cancel();
}

int ColumnWorkers::ThisThreadSlot() const
{
    if (!m_arena)
        return 0;
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot >= 0 && slot < m_threads ? slot : 0;
}

}  // namespace trellis
