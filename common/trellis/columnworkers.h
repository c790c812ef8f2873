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

    // The same without waiting: the threads start on the chunks and Start
    // returns, so the caller can do other work meanwhile; Wait() joins in
    // and returns when every chunk is done, rethrowing what a chunk threw.
    // With one thread the work is done before Start returns. One started
    // work at a time; it must be waited for before `work` goes away.
    void Start(int count, int grain, std::function<void(int begin, int end)> work);
    void Wait();
    // Skips the chunks of the started work that have not begun yet.
    void Cancel();

    // The calling thread's index among the run's threads, 0..Threads()-1,
    // for per-thread scratch.
    int ThisThreadSlot() const;

private:
    struct Arena;
    int m_threads;
    std::unique_ptr<Arena> m_arena;
    std::function<void(int, int)> m_started;
};

}  // namespace trellis
