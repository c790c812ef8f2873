#pragma once
// A fixed set of strips that worker threads code while the encoder's thread
// fills the next ones and writes the coded ones out in image order. The set
// bounds the memory: a strip is reused only after it was written.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imagecodec/jpgcodec/jpgcompressorsettings.h"
#include "imagecodec/jpgcodec/jpgscanlayout.h"
#include "imagecodec/jpgcodec/jpgstripcompressor.h"
#include "vex/memory.h"

struct JpgStrip {
    JpgStrip() { message.reserve(JMSG_LENGTH_MAX); }

    // The strip's rows, as the file's compressor takes them; not cleared,
    // rows are written before they are coded.
    vex::MemArray<std::uint8_t> pixels;
    int rows = 0;  // rows filled
    JpgStripCode code;
    bool coded = false;   // set by the worker, under the queue's lock
    bool failed = false;  // likewise; `message` says why
    std::string message;
};

class JpgStripQueue {
public:
    // `workers` threads; `strips` strips of `stripRows` rows of `rowBytes` each.
    JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int workers, int strips,
                  int stripRows, std::size_t rowBytes);
    // Drops the strips not yet coded, waits for those being coded and joins
    // the threads.
    ~JpgStripQueue();
    JpgStripQueue(const JpgStripQueue&) = delete;
    JpgStripQueue& operator=(const JpgStripQueue&) = delete;

    // An empty strip to fill, or null when every strip is queued or coded
    // but not yet written.
    JpgStrip* TakeEmpty();
    // Hands a filled strip to the workers; strips are written in this order.
    void Submit(JpgStrip* strip);
    // The oldest submitted strip once it is coded (or failed); null when
    // nothing is submitted.
    JpgStrip* WaitOldest();
    // The oldest strip was written: it may be filled again.
    void ReleaseOldest();

private:
    void StopWorkers();
    void Work(const JpgCompressorSettings& settings, const JpgScanLayout& layout);

    std::vector<std::unique_ptr<JpgStrip>> m_strips;
    std::vector<JpgStrip*> m_empty;
    std::deque<JpgStrip*> m_toCode;   // waiting for a worker
    std::deque<JpgStrip*> m_toWrite;  // submitted, in image order
    std::mutex m_mutex;
    std::condition_variable m_work;   // workers wait for strips
    std::condition_variable m_coded;  // the writer waits for the oldest
    bool m_stopping = false;
    std::vector<std::thread> m_threads;  // last: started once the rest exists
};
