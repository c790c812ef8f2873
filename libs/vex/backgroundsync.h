#pragma once
// BackgroundSync: while a big file is being written, flushes what has been
// written so far to its device on a thread of its own.
//
// A written file is synced before it is closed (see wxVexFile). On a disk
// that keeps a write cache, as virtual disks do, that sync costs about as
// much as the data written since the last flush, however much of it the
// system had already passed on: an 18 MB picture waits some 20 ms at its
// close. Flushed every few megabytes while the picture is still being made,
// the sync at the close finds only the last few left.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vex {

class BackgroundSync {
public:
    // Flushes once this many bytes have come since the last flush began.
    static constexpr std::int64_t kFlushBytes = std::int64_t{2} << 20;

    // `flush` is called on the background thread and answers 0 or the
    // system's error code (errno), as fdatasync would.
    explicit BackgroundSync(std::function<int()> flush);
    // Waits for a flush that is running; starts none.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // Counts `bytes` more written. Once enough have come, asks for a flush;
    // the thread is started with the first one, so a small file never has
    // one. Never waits for the disk.
    void Written(std::int64_t bytes);

    // Stops the thread after the flush it is on, if any, and answers the
    // first error a flush met, or 0. A failed flush can leave the system
    // with nothing to report at the sync that follows, so the caller must
    // treat this error as the file's own.
    int Finish();

    // Flushes begun so far, for tests.
    int FlushesStarted() const;

private:
    void Run();

    std::function<int()> flush_;
    std::int64_t bytesSinceFlush_ = 0;  // only the writing thread touches it
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;  // a flush was asked for and has not begun
    bool stopping_ = false;
    int error_ = 0;
    int flushesStarted_ = 0;
    std::thread thread_;
};

}  // namespace vex
