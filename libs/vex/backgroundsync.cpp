#include "vex/backgroundsync.h"

#include <system_error>
#include <utility>

namespace vex {

BackgroundSync::BackgroundSync(std::function<int()> flush) : flush_(std::move(flush)) {}

BackgroundSync::~BackgroundSync()
{
    Finish();
}

void BackgroundSync::Written(std::int64_t bytes)
{
    if (bytes <= 0)
        return;
    bytesSinceFlush_ += bytes;
    if (bytesSinceFlush_ < kFlushBytes)
        return;
    bytesSinceFlush_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        // A request while a flush runs is kept for when it ends: the flush
        // may have begun before these bytes came.
        wanted_ = true;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&BackgroundSync::Run, this);
            } catch (const std::system_error&) {
                // No thread: the sync at the close does all the work, as
                // without this class.
                wanted_ = false;
                stopping_ = true;
                return;
            }
        }
    }
    wake_.notify_one();
}

void BackgroundSync::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_)
            return;
        wanted_ = false;
        ++flushesStarted_;
        lock.unlock();
        const int error = flush_();
        lock.lock();
        if (error != 0 && error_ == 0)
            error_ = error;
    }
}

int BackgroundSync::Finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

int BackgroundSync::FlushesStarted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flushesStarted_;
}

}  // namespace vex
