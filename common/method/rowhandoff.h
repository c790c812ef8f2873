#pragma once
// Finished destination rows travel from the resampling thread to a thread of
// their own that converts and encodes them, so that the encoder works beside
// the resampling instead of after each row. A small ring of reusable row
// buffers sits between the two: the resampling waits only when every buffer
// is full, and rows are delivered strictly in the order they were put.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/method/imagerowaccess.h"
#include "vex/memory.h"

class RowHandOff {
public:
    // deliver(x, y, width, samples) runs on the hand-off's thread for every
    // row put, in order; answering false (or throwing) stops delivery for good.
    using Deliver = std::function<bool(int x, int y, int width, const std::uint16_t* samples)>;

    // Rows of at most rowSamples 16-bit samples; `depth` buffers (at least 1).
    RowHandOff(std::size_t rowSamples, int depth, Deliver deliver);
    // Finishes (delivers what is queued) and joins the thread.
    ~RowHandOff();
    RowHandOff(const RowHandOff&) = delete;
    RowHandOff& operator=(const RowHandOff&) = delete;

    // Copies `count` samples of the row into a free buffer, waiting while all
    // are taken. False once a delivery has failed, or for a row longer than
    // the buffers: the row is then dropped.
    bool Put(int x, int y, int width, const std::uint16_t* samples, std::size_t count);

    // Waits until every row put has been delivered, then ends the thread.
    // False when a delivery failed. Runs once; later calls answer the same.
    bool Finish();

private:
    void DeliverLoop();

    struct Slot {
        int x = 0;
        int y = 0;
        int width = 0;
        std::uint16_t* samples = nullptr;  // rowSamples of m_samples
    };

    Deliver m_deliver;
    std::size_t m_rowSamples = 0;
    // Every slot's row is written by Put before it is delivered, so the
    // block starts uncleared: its pages are first touched row by row as
    // the rows come, not all at once before the first row.
    vex::MemArray<std::uint16_t> m_samples;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_first = 0;  // oldest queued slot
    std::size_t m_count = 0;  // queued slots
    bool m_closing = false;
    bool m_failed = false;
    std::thread m_thread;  // last: starts once everything above exists
};

// Rows written here reach `next` on a thread of their own, in order, through
// a RowHandOff; `next` sees this queue as the writer (the context). Reads go
// straight to `next` (nothing reads while rows are queued). A write that
// fails reports itself as it always does (the job's accessor fails the job);
// an exception on the way fails the queue and drops the later rows.
class QueuedRowWriter : public ImageRowAccess {
public:
    QueuedRowWriter(ImageRowAccess* next, int maxWidth, int depth);

    vex::PixelFormat GetWorkingFormat() const override { return m_next->GetWorkingFormat(); }
    void ReadRows(int x, int y, int width, uint16_t* out, void* context) override
    {
        m_next->ReadRows(x, y, width, out, context);
    }
    void WriteRows(int x, int y, int width, const uint16_t* data, void* context) override;

    // Waits until every row has been written. False when one failed.
    bool Finish() { return m_handOff->Finish(); }

private:
    ImageRowAccess* m_next;
    std::size_t m_bytesPerPixel;
    std::unique_ptr<RowHandOff> m_handOff;
};
