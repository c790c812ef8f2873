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
};

// A job's chunks belong to a task group of its own, so that waiting for it
// does not wait for the other work on the same threads.
struct ColumnWorkers::Job::Group {
    tbb::task_arena* arena = nullptr;  // set while chunks may be queued
    tbb::task_group tasks;
    std::function<void(int, int)> work;
};

ColumnWorkers::Job::Job() : m_group(std::make_unique<Group>()) {}

ColumnWorkers::Job::~Job()
{
    Cancel();
    try {
        Wait();
    } catch (...) {
        // A failed chunk of work nobody waited for: the run that started
        // it is already failing.
    }
}

void ColumnWorkers::Job::Wait()
{
    tbb::task_arena* arena = m_group->arena;
    if (arena == nullptr)
        return;
    m_group->arena = nullptr;
    // Joins the arena, so this thread takes chunks too while it waits.
    arena->execute([this] { m_group->tasks.wait(); });
}

void ColumnWorkers::Job::Cancel()
{
    if (m_group->arena != nullptr)
        m_group->tasks.cancel();
}

ColumnWorkers::ColumnWorkers(int threads) : m_threads(std::max(threads, 1))
{
    if (m_threads > 1)
        m_arena = std::make_unique<Arena>(m_threads);
}

// m_started, declared after the arena, cancels and waits for its chunks
// while the arena is still there.
ColumnWorkers::~ColumnWorkers() = default;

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

void ColumnWorkers::RunSideBySide(const std::vector<std::function<void()>>& pieces)
{
    ForChunks(static_cast<int>(pieces.size()), 1, [&pieces](int begin, int end) {
        for (int i = begin; i < end; ++i)
            pieces[static_cast<std::size_t>(i)]();
    });
}

void ColumnWorkers::Start(int count, int grain, std::function<void(int, int)> work)
{
    Start(m_started, count, grain, std::move(work));
}

void ColumnWorkers::Wait()
{
    m_started.Wait();
}

void ColumnWorkers::Cancel()
{
    m_started.Cancel();
}

void ColumnWorkers::Start(Job& job, int count, int grain, std::function<void(int, int)> work)
{
    Job::Group& group = *job.m_group;
    group.work = std::move(work);
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    if (!m_arena) {
        group.work(0, count);
        return;
    }
    group.arena = &m_arena->arena;
    // Enqueued into the arena rather than spawned by this thread, which does
    // not join the arena for it: the work starts on the arena's threads
    // whatever this thread does until Wait.
    m_arena->arena.enqueue(group.tasks.defer([&group, count, grain] {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, count, std::size_t(grain)),
            [&group](const tbb::blocked_range<int>& range) { group.work(range.begin(), range.end()); });
    }));
}

int ColumnWorkers::ThisThreadSlot() const
{
    if (!m_arena)
        return 0;
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot >= 0 && slot < m_threads ? slot : 0;
}

}  // namespace trellis
