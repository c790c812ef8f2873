#pragma once
// A fixed set of strips that the task library's threads code while the
// encoder's thread fills the next ones and writes the coded ones out in
// image order. The set bounds the memory: a strip is reused only after it
// was written.
//
// The strips are tasks rather than work for threads of their own: while the
// resampling runs, its threads keep every core busy, and a thread of the
// task library that runs out of resampling work takes up a strip instead of
// waiting for more, where threads of our own would only take turns with it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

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
    bool coded = false;   // set by its coder, under the queue's lock
    bool failed = false;  // likewise; `message` says why
    std::string message;
};

class JpgStripQueue {
public:
    // At most `coders` of the task library's threads code strips at once
    // (with none, the encoder's thread codes them all); `strips` strips of
    // `stripRows` rows of `rowBytes` each. `layout` must outlive the queue.
    JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int coders, int strips,
                  int stripRows, std::size_t rowBytes);
    // Drops the strips not yet coded and waits for those being coded. The
    // tasks still queued are ended on the calling thread if no thread of the
    // task library is there to end them.
    ~JpgStripQueue();
    JpgStripQueue(const JpgStripQueue&) = delete;
    JpgStripQueue& operator=(const JpgStripQueue&) = delete;

    // These are called on the encoder's thread.
    //
    // An empty strip to fill, or null when every strip is queued or coded
    // but not yet written.
    JpgStrip* TakeEmpty();
    // Hands a filled strip to the coders; strips are written in this order.
    void Submit(JpgStrip* strip);
    // The oldest submitted strip once it is coded (or failed); null when
    // nothing is submitted. A strip no coder has taken up yet is coded here
    // instead of waited for, so the encode goes on while the task library's
    // threads are all busy with other work.
    JpgStrip* WaitOldest();
    // The oldest strip was written: it may be filled again.
    void ReleaseOldest();

private:
    // Codes the oldest strip no coder has taken up yet, if there is one.
    // `lock` holds m_mutex on entry and on return.
    void CodeNext(std::unique_lock<std::mutex>& lock);

    JpgCompressorSettings m_settings;
    const JpgScanLayout& m_layout;
    std::vector<std::unique_ptr<JpgStrip>> m_strips;
    std::vector<JpgStrip*> m_empty;
    std::deque<JpgStrip*> m_toWrite;  // submitted, in image order
    std::mutex m_mutex;
    std::condition_variable m_coded;  // a strip was coded
    std::deque<JpgStrip*> m_toCode;   // submitted, no coder yet
    // Compressors not in use: a coder takes one, or makes one when none is left.
    std::vector<std::unique_ptr<JpgStripCompressor>> m_idleCompressors;
    bool m_stopping = false;
    int m_coders;
    // The strips' tasks: one per strip submitted, each coding whichever
    // strip is oldest when it runs. The arena keeps one place for the
    // encoder's thread, which ends the tasks left when the queue goes. Its
    // priority is high: a thread that finishes a piece of other work takes
    // up a waiting strip first, so the encoder's thread seldom codes one
    // itself while the rows behind it wait and the queue before it fills.
    tbb::task_arena m_arena;
    tbb::task_group m_tasks;
};
