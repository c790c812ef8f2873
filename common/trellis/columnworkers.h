#pragma once
// The threads of one Trellis run. Work is handed out as chunks of an index
// range (columns of a row, or rows times column chunks of a map); every chunk
// writes only its own pixels, so the result does not depend on which thread
// runs which chunk or in what order. One thread means plain loops in the
// calling thread.
#include <functional>
#include <memory>
#include <vector>

namespace trellis {

class ColumnWorkers {
public:
    // One piece of started work with a wait of its own, so that several can
    // run on the same threads at once: the threads take whichever chunk is
    // there, and each owner waits only for its own. The destructor skips the
    // chunks that have not begun and waits for the rest, so a job never
    // outlives what its work reads.
    class Job {
    public:
        Job();
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Returns when every chunk is done, rethrowing what a chunk threw.
        void Wait();
        // Skips the chunks that have not begun yet.
        void Cancel();

    private:
        friend class ColumnWorkers;
        struct Group;
        std::unique_ptr<Group> m_group;
    };

    explicit ColumnWorkers(int threads);
    ~ColumnWorkers();
    ColumnWorkers(const ColumnWorkers&) = delete;
    ColumnWorkers& operator=(const ColumnWorkers&) = delete;

    int Threads() const { return m_threads; }

    // Calls work(begin, end) over 0..count-1 in chunks of at least `grain`
    // indexes and returns when all are done. Runs in the calling thread alone
    // when there is one thread or too little work to share.
    void ForChunks(int count, int grain, const std::function<void(int begin, int end)>& work);
    // Runs independent pieces of work side by side, each on one thread, and
    // returns when all are done.
    void RunSideBySide(const std::vector<std::function<void()>>& pieces);

    // The same without waiting: the threads start on the chunks and Start
    // returns, so the caller can do other work meanwhile; Wait() joins in
    // and returns when every chunk is done, rethrowing what a chunk threw.
    // With one thread the work is done before Start returns. One started
    // work at a time; it must be waited for before `work` goes away.
    void Start(int count, int grain, std::function<void(int begin, int end)> work);
    void Wait();
    // Skips the chunks of the started work that have not begun yet.
    void Cancel();

    // Starts work the same way as a job of the caller's, beside the work
    // Start began and other jobs. The job must not be running already, and
    // these workers must outlive it.
    void Start(Job& job, int count, int grain, std::function<void(int begin, int end)> work);

    // The calling thread's index among the run's threads, 0..Threads()-1,
    // for per-thread scratch.
    int ThisThreadSlot() const;

private:
    struct Arena;
    int m_threads;
    std::unique_ptr<Arena> m_arena;
    Job m_started;
};

}  // namespace trellis
