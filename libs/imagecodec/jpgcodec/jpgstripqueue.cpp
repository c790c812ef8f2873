#include "imagecodec/jpgcodec/jpgstripqueue.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr char kNoMemory[] = "Not enough memory";

}  // namespace

JpgStripQueue::JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int coders,
                             int strips, int stripRows, std::size_t rowBytes)
    : m_settings(settings), m_layout(layout), m_coders(std::max(coders, 0)),
      m_arena(m_coders + 1, 1, tbb::task_arena::priority::high)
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_toCode.clear();
    }
    // Joining the arena, this thread ends the tasks no thread has begun
    // (they find nothing to do) and waits for the strips being coded.
    m_arena.execute([this] { m_tasks.wait(); });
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
        std::lock_guard<std::mutex> lock(m_mutex);
        m_toCode.push_back(strip);
    }
    // A task codes whichever strip is oldest when it runs, not this one in
    // particular: one the encoder's thread coded meanwhile leaves a task
    // nothing to do. Without a task the encoder's thread codes them all.
    if (m_coders == 0)
        return;
    try {
        m_arena.enqueue(m_tasks.defer([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            CodeNext(lock);
        }));
    } catch (const std::bad_alloc&) {
    }
}

JpgStrip* JpgStripQueue::WaitOldest()
{
    if (m_toWrite.empty())
        return nullptr;
    JpgStrip* oldest = m_toWrite.front();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_toCode.empty() && m_toCode.front() == oldest)
        CodeNext(lock);
    m_coded.wait(lock, [oldest] { return oldest->coded || oldest->failed; });
    return oldest;
}

void JpgStripQueue::ReleaseOldest()
{
    if (m_toWrite.empty())
        return;
    m_empty.push_back(m_toWrite.front());
    m_toWrite.pop_front();
}

void JpgStripQueue::CodeNext(std::unique_lock<std::mutex>& lock)
{
    if (m_stopping || m_toCode.empty())
        return;
    JpgStrip* strip = m_toCode.front();
    m_toCode.pop_front();
    std::unique_ptr<JpgStripCompressor> compressor;
    if (!m_idleCompressors.empty()) {
        compressor = std::move(m_idleCompressors.back());
        m_idleCompressors.pop_back();
    }
    lock.unlock();

    // The strip is this coder's until it is marked coded or failed.
    // Messages fit the room the strip reserved: nothing here allocates but
    // the coding.
    bool coded = false;
    strip->message.clear();
    try {
        if (!compressor)
            compressor = std::make_unique<JpgStripCompressor>(m_settings, m_layout);
        const std::size_t stride = std::size_t(m_settings.width) * std::size_t(m_settings.components);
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
    if (compressor) {
        try {
            m_idleCompressors.push_back(std::move(compressor));
        } catch (const std::bad_alloc&) {
            // This one goes; the next coder without one makes another.
        }
    }
    m_coded.notify_all();
}
