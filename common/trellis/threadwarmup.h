#pragma once
// The task library starts its threads the first time a run shares out its
// work: its own set-up, the creation of the threads and the first touches
// of their stacks take some milliseconds, which would otherwise pass before
// the run's first row. A job with other work to do before the run (opening
// its output, reading its source) has them started beside that work.
#include <atomic>
#include <thread>

namespace trellis {

// Has the task library start the threads a run would use and keep them for
// the rest of the process. The library keeps its threads only while a thread
// that has used it lives: called on the program's main thread at start-up,
// every later job and preview finds them there instead of creating them
// again (a warm-up on a thread that ends loses them with it). Returns once
// they are there, within milliseconds. Does nothing with one thread. Call it
// on a thread that lives as long as the program: a ThreadWarmUp afterwards
// takes the threads as started.
void StartTaskThreads();

// Starts the threads a run would use (RunThreads() of them) on a thread of
// its own, beside a job's other work before its run, and waits for that
// thread when it goes. Does nothing with one thread, or once
// StartTaskThreads has started them. Only when the threads start changes,
// never what a run computes.
//
// The warm-up has each thread wait until all of them have come, and a
// thread waiting there is lost to everything else: StopWaiting, called when
// the run begins, sends them on, so that the run and the encoder's tasks are
// never left with fewer threads while the warm-up waits for the rest.
class ThreadWarmUp {
public:
    ThreadWarmUp();
    ~ThreadWarmUp();
    ThreadWarmUp(const ThreadWarmUp&) = delete;
    ThreadWarmUp& operator=(const ThreadWarmUp&) = delete;

    // Whether a warm-up was started (false with one thread, or with the
    // threads started already).
    bool Started() const { return m_thread.joinable(); }
    // Ends the waiting for threads that have not come yet; the threads that
    // came go on to other work at once.
    void StopWaiting() { m_stop = true; }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;  // last: starts once m_stop exists
};

}  // namespace trellis
