#include "imagecodec/jpgcodec/jpgstripqueue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>

#include <tbb/info.h>
#include <tbb/task_arena.h>

namespace {

constexpr char kNoMemory[] = "Not enough memory";

// The coding is about an eighth of the resampling's work: a quarter of the
// cores keep pace with room to spare.
int CodersAtOnce()
{
    const int cores = tbb::info::default_concurrency();
    return std::max(std::min(std::max(cores / 4, 2), cores - 1), 1);
}

// The arena every encode's strips are coded in. It keeps no slot for a
// thread of ours: the encoder's thread codes a strip itself without
// entering it (see WaitOldest). Never destroyed, as a strip's task may
// still be queued when the process ends.
tbb::task_arena& StripArena()
{
    static tbb::task_arena& arena = *new tbb::task_arena(CodersAtOnce(), 0);
    return arena;
}

}  // namespace

struct JpgStripQueue::Coding {
    Coding(const JpgCompressorSettings& settings, const JpgScanLayout& layout)
        : settings(settings), layout(layout)
    {}

    // Codes the oldest strip no coder has taken up yet, if there is one.
    // `lock` holds `mutex` on entry and on return.
    void CodeNext(std::unique_lock<std::mutex>& lock);

    const JpgCompressorSettings settings;
    const JpgScanLayout layout;  // the compressors' own copy: a task may outlive the encoder
    std::mutex mutex;
    std::condition_variable changed;  // a strip was coded
    std::deque<JpgStrip*> toCode;     // submitted, no coder yet
    // Compressors not in use: a coder takes one, or makes one when none is left.
    std::vector<std::unique_ptr<JpgStripCompressor>> idleCompressors;
    int coding = 0;  // strips being coded
    bool stopping = false;
};

void JpgStripQueue::Coding::CodeNext(std::unique_lock<std::mutex>& lock)
{
    if (stopping || toCode.empty())
        return;
    JpgStrip* strip = toCode.front();
    toCode.pop_front();
    ++coding;
    std::unique_ptr<JpgStripCompressor> compressor;
    if (!idleCompressors.empty()) {
        compressor = std::move(idleCompressors.back());
        idleCompressors.pop_back();
    }
    lock.unlock();

    // The strip is this coder's until it is marked coded or failed.
    // Messages fit the room the strip reserved: nothing here allocates but
    // the coding.
    bool coded = false;
    strip->message.clear();
    try {
        if (!compressor)
            compressor = std::make_unique<JpgStripCompressor>(settings, layout);
        const std::size_t stride = std::size_t(settings.width) * std::size_t(settings.components);
        coded = compressor->Compress(strip->pixels.get(), stride, strip->rows, strip->code);
        if (!coded)
            strip->message = compressor->Message();
    } catch (const std::bad_alloc&) {
        coded = false;
    }
    if (!coded && strip->message.empty())
        strip->message = kNoMemory;

    lock.lock();
    strip->coded = coded;
    strip->failed = !coded;
    --coding;
    if (compressor) {
        try {
            idleCompressors.push_back(std::move(compressor));
        } catch (const std::bad_alloc&) {
            // This one goes; the next coder without one makes another.
        }
    }
    changed.notify_all();
}

JpgStripQueue::JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int strips,
                             int stripRows, std::size_t rowBytes)
    : m_coding(std::make_shared<Coding>(settings, layout))
{
    for (int i = 0; i < std::max(strips, 1); ++i) {
        auto strip = std::make_unique<JpgStrip>();
        strip->pixels = vex::NewMemArray<std::uint8_t>(std::size_t(stripRows) * rowBytes);
        m_empty.push_back(strip.get());
        m_strips.push_back(std::move(strip));
    }
}

JpgStripQueue::~JpgStripQueue()
{
    // Tasks that begin from now on leave the strips alone.
    std::unique_lock<std::mutex> lock(m_coding->mutex);
    m_coding->stopping = true;
    m_coding->toCode.clear();
    m_coding->changed.wait(lock, [this] { return m_coding->coding == 0; });
}

JpgStrip* JpgStripQueue::TakeEmpty()
{
    if (m_empty.empty())
        return nullptr;
    JpgStrip* strip = m_empty.back();
    m_empty.pop_back();
    strip->rows = 0;
    strip->coded = false;
    strip->failed = false;
    return strip;
}

void JpgStripQueue::Submit(JpgStrip* strip)
{
    m_toWrite.push_back(strip);
    {
        std::lock_guard<std::mutex> lock(m_coding->mutex);
        m_coding->toCode.push_back(strip);
    }
    // A task codes whichever strip is oldest when it runs, not this one in
    // particular: one the encoder's thread coded meanwhile leaves a task
    // nothing to do. Without a task the encoder's thread codes them all.
    try {
        StripArena().enqueue([coding = m_coding] {
            std::unique_lock<std::mutex> lock(coding->mutex);
            coding->CodeNext(lock);
        });
    } catch (const std::bad_alloc&) {
    }
}

JpgStrip* JpgStripQueue::WaitOldest()
{
    if (m_toWrite.empty())
        return nullptr;
    JpgStrip* oldest = m_toWrite.front();
    std::unique_lock<std::mutex> lock(m_coding->mutex);
    if (!m_coding->toCode.empty() && m_coding->toCode.front() == oldest)
        m_coding->CodeNext(lock);
    m_coding->changed.wait(lock, [oldest] { return oldest->coded || oldest->failed; });
    return oldest;
}

void JpgStripQueue::ReleaseOldest()
{
    if (m_toWrite.empty())
        return;
    m_empty.push_back(m_toWrite.front());
    m_toWrite.pop_front();
}
