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
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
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
    bool coded = false;   // set by its coder, under the queue's lock
    bool failed = false;  // likewise; `message` says why
    std::string message;
};

class JpgStripQueue {
public:
    // `strips` strips of `stripRows` rows of `rowBytes` each. The strips are
    // coded as tasks of the task library, which needs a thread besides the
    // caller's (see JpgStripWriter::ChooseStripRows).
    JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int strips,
                  int stripRows, std::size_t rowBytes);
    // Drops the strips not yet coded and waits for those being coded. Tasks
    // not yet begun find nothing to do when they run.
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
    // What the queue shares with the coding tasks, which may run after the
    // queue is gone.
    struct Coding;

    std::vector<std::unique_ptr<JpgStrip>> m_strips;
    std::vector<JpgStrip*> m_empty;
    std::deque<JpgStrip*> m_toWrite;  // submitted, in image order
    std::shared_ptr<Coding> m_coding;
};
