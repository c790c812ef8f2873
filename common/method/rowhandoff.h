#pragma once
// Finished destination rows travel from the resampling thread to a thread of
// their own that sharpens, converts and encodes them, so that the encoder
// works beside the resampling instead of after each row. A small ring of
// reusable row buffers sits between the two: the resampling waits only when
// every buffer is full, and rows are delivered strictly in the order they
// were put.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowHandOff {
public:
    // deliver(row, pixels) runs on the hand-off's thread for every row put, in
    // order; answering false (or throwing) stops delivery for good.
    using Deliver = std::function<bool(int row, const std::uint32_t* pixels)>;

    // Rows of rowWords pixel words; `depth` buffers (at least 1).
    RowHandOff(std::size_t rowWords, int depth, Deliver deliver);
    // Finishes (delivers what is queued) and joins the thread.
    ~RowHandOff();
    RowHandOff(const RowHandOff&) = delete;
    RowHandOff& operator=(const RowHandOff&) = delete;

    // Copies the row into a free buffer, waiting while all are taken. False
    // once a delivery has failed: the row is then dropped.
    bool Put(int row, const std::uint32_t* pixels);

    // Waits until every row put has been delivered, then ends the thread.
    // False when a delivery failed. Runs once; later calls answer the same.
    bool Finish();

private:
    void DeliverLoop();

    struct Slot {
        int row = 0;
        std::vector<std::uint32_t> pixels;
    };

    Deliver m_deliver;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_first = 0;  // oldest queued slot
    std::size_t m_count = 0;  // queued slots
    bool m_closing = false;
    bool m_failed = false;
    std::thread m_thread;  // last: starts once everything above exists
};
