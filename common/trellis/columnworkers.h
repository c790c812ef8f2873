#pragma once
// The threads of one Trellis run. Work is handed out as chunks of an index
// range (columns of a row, or rows times column chunks of a map); every chunk
// writes only its own pixels, so the result does not depend on which thread
// runs which chunk or in what order. One thread means plain loops in the
// calling thread.
#include <functional>
#include <memory>

namespace trellis {

class ColumnWorkers {
public:
    explicit ColumnWorkers(int threads);
    ~ColumnWorkers();
    ColumnWorkers(const ColumnWorkers&) = delete;
    ColumnWorkers& operator=(const ColumnWorkers&) = delete;

    int Threads() const { return m_threads; }

    // Calls work(begin, end) over 0..count-1 in chunks of at least `grain`
    // indexes and returns when all are done. Runs in the calling thread alone
    // when there is one thread or too little work to share.
    void ForChunks(int count, int grain, const std::function<void(int begin, int end)>& work);

private:
    struct Arena;
    int m_threads;
    std::unique_ptr<Arena> m_arena;
};

}  // namespace trellis
