#pragma once
// Holds every thread of the task library in a task of its own until the
// object goes, as a long resampling elsewhere in the process would. Making
// one also has the library start all the threads it will ever have.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <tbb/info.h>
#include <tbb/task_arena.h>

namespace testing_support {

class TaskThreadsHeld {
public:
    TaskThreadsHeld() : threads_(tbb::info::default_concurrency() - 1), arena_(std::max(threads_, 1), 0)
    {
        for (int i = 0; i < threads_; ++i) {
            arena_.enqueue([this] {
                ++holding_;
                while (!released_)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                --holding_;
            });
        }
        // Idle threads come at once; the bound only keeps a fault from
        // hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (holding_ < threads_ && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ~TaskThreadsHeld()
    {
        released_ = true;
        while (holding_ > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    TaskThreadsHeld(const TaskThreadsHeld&) = delete;
    TaskThreadsHeld& operator=(const TaskThreadsHeld&) = delete;

    // Whether every thread of the library came.
    bool AllHeld() const { return holding_ == threads_; }

private:
    const int threads_;
    tbb::task_arena arena_;
    std::atomic<int> holding_{0};
    std::atomic<bool> released_{false};
};

}  // namespace testing_support
