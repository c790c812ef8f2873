#pragma once
// Rows of an image that is still being decoded on another thread: they
// arrive top to bottom, and a reader waits for the rows it needs instead of
// for the whole image, so work that needs only the first rows starts early.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ArrivingRows {
public:
    // Blocks until the first `rows` rows are there. False when they never
    // will be: the decode failed or was stopped before them.
    bool WaitFor(int32_t rows) const;
    // The rows that are there now.
    int32_t Ready() const { return m_ready.load(std::memory_order_acquire); }

    // The decoding side. Publish after the rows' pixels are written: a
    // reader that sees the count also sees them.
    void Publish(int32_t rows);
    // No more rows will come; wakes every reader.
    void End();

    // Asks the decoding side to stop at its next row.
    void RequestStop() { m_stop.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_ready{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    bool m_ended = false;  // guarded by m_mutex
};
