#include "common/trellis/columnworkers.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace trellis {

// The run's own arena: as many threads as asked, whatever else the process
// runs with the task library.
struct ColumnWorkers::Arena {
    explicit Arena(int threads) : arena(threads) {}
    tbb::task_arena arena;
};

ColumnWorkers::ColumnWorkers(int threads) : m_threads(std::max(threads, 1))
{
    if (m_threads > 1)
        m_arena = std::make_unique<Arena>(m_threads);
}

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

}  // namespace trellis
