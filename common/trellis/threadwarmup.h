#pragma once
// The task library starts its threads the first time a run shares out its
// work: its own set-up, the creation of the threads and the first touches
// of their stacks take some milliseconds, which would otherwise pass before
// the run's first row. A job with other work to do before the run (opening
// its output, reading its source) has them started beside that work.
#include <thread>

namespace trellis {

// Has the task library start the threads a run would use and keep them for
// the rest of the process. The library keeps its threads only while a thread
// that has used it lives: called on the program's main thread at start-up,
// every later job and preview finds them there instead of creating them
// again (a warm-up on a thread that ends loses them with it). Returns once
// they are there, within milliseconds. Does nothing with one thread.
void StartTaskThreads();

// Starts the threads a run would use (RunThreads() of them) on a thread of
// its own, and waits for that thread when it goes. Does nothing with one
// thread. Only when the threads start changes, never what a run computes.
class ThreadWarmUp {
public:
    ThreadWarmUp();
    ~ThreadWarmUp();
    ThreadWarmUp(const ThreadWarmUp&) = delete;
    ThreadWarmUp& operator=(const ThreadWarmUp&) = delete;

private:
    std::thread m_thread;
};

}  // namespace trellis
