#include "imagecodec/jpgcodec/jpgstripqueue.h"

#include <algorithm>
#include <new>

namespace {

constexpr char kNoMemory[] = "Not enough memory";

}  // namespace

JpgStripQueue::JpgStripQueue(const JpgCompressorSettings& settings, const JpgScanLayout& layout, int workers,
                             int strips, int stripRows, std::size_t rowBytes)
{
    for (int i = 0; i < std::max(strips, 1); ++i) {
        auto strip = std::make_unique<JpgStrip>();
        strip->pixels = vex::NewMemArray<std::uint8_t>(std::size_t(stripRows) * rowBytes);
        m_empty.push_back(strip.get());
        m_strips.push_back(std::move(strip));
    }
    try {
        for (int i = 0; i < std::max(workers, 1); ++i)
            m_threads.emplace_back([this, settings, &layout] { Work(settings, layout); });
    } catch (...) {
        // The threads already started must not outlive the queue.
        StopWorkers();
        throw;
    }
}

JpgStripQueue::~JpgStripQueue()
{
    StopWorkers();
}

void JpgStripQueue::StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}

JpgStrip* JpgStripQueue::TakeEmpty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_toCode.push_back(strip);
        m_toWrite.push_back(strip);
    }
    m_work.notify_one();
}

JpgStrip* JpgStripQueue::WaitOldest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_toWrite.empty())
        return nullptr;
    JpgStrip* oldest = m_toWrite.front();
    m_coded.wait(lock, [oldest] { return oldest->coded || oldest->failed; });
    return oldest;
}

void JpgStripQueue::ReleaseOldest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_toWrite.empty())
        return;
    m_empty.push_back(m_toWrite.front());
    m_toWrite.pop_front();
}

void JpgStripQueue::Work(const JpgCompressorSettings& settings, const JpgScanLayout& layout)
{
    std::unique_ptr<JpgStripCompressor> compressor;
    try {
        compressor = std::make_unique<JpgStripCompressor>(settings, layout);
    } catch (const std::bad_alloc&) {
        compressor.reset();
    }
    const std::size_t stride = std::size_t(settings.width) * std::size_t(settings.components);
    for (;;) {
        JpgStrip* strip = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_toCode.empty(); });
            if (m_stopping)
                return;
            strip = m_toCode.front();
            m_toCode.pop_front();
        }
        // The strip is this thread's until it is marked coded or failed.
        // Messages fit the room the strip reserved: nothing here allocates
        // but the coding.
        bool coded = false;
        strip->message.clear();
        try {
            if (compressor) {
                coded = compressor->Compress(strip->pixels.get(), stride, strip->rows, strip->code);
                if (!coded)
                    strip->message = compressor->Message();
            }
        } catch (const std::bad_alloc&) {
            coded = false;
        }
        if (!coded && strip->message.empty())
            strip->message = kNoMemory;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            strip->coded = coded;
            strip->failed = !coded;
        }
        m_coded.notify_all();
    }
}
