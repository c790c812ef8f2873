#include "common/method/rowhandoff.h"

#include <algorithm>
#include <utility>

RowHandOff::RowHandOff(std::size_t rowSamples, int depth, Deliver deliver)
    : m_deliver(std::move(deliver)), m_rowSamples(rowSamples), m_slots(std::size_t(std::max(depth, 1)))
{
    m_samples = vex::NewMemArray<std::uint16_t>(rowSamples * m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].samples = m_samples.get() + rowSamples * i;
    m_thread = std::thread([this] { DeliverLoop(); });
}

RowHandOff::~RowHandOff()
{
    Finish();
}

bool RowHandOff::Put(int x, int y, int width, const std::uint16_t* samples, std::size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failed || m_count < m_slots.size(); });
    if (m_failed || count > m_rowSamples)
        return false;
    // The slot past the queued ones is free, and the delivering thread does
    // not look at it until it is counted, so it is filled without the lock.
    Slot& slot = m_slots[(m_first + m_count) % m_slots.size()];
    lock.unlock();
    slot.x = x;
    slot.y = y;
    slot.width = width;
    std::copy_n(samples, count, slot.samples);
    lock.lock();
    // The delivering thread sleeps only on an empty queue: a row put behind
    // others needs no wake-up, which spares a system call for most rows.
    if (m_count++ == 0)
        m_changed.notify_all();
    return true;
}

bool RowHandOff::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_failed;
}

void RowHandOff::DeliverLoop()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_count > 0 || m_closing || m_failed; });
        if (m_failed || m_count == 0)
            return;  // failed, or closing with nothing left
        // The queued slot stays counted while it is delivered, so Put never
        // reuses it meanwhile.
        Slot& slot = m_slots[m_first];
        lock.unlock();
        bool delivered = false;
        try {
            delivered = m_deliver(slot.x, slot.y, slot.width, slot.samples);
        } catch (...) {
            delivered = false;  // out of memory in the sink: the run fails
        }
        lock.lock();
        // Put sleeps only on a full queue, and must hear of a failure.
        const bool wasFull = m_count == m_slots.size();
        if (!delivered)
            m_failed = true;
        m_first = (m_first + 1) % m_slots.size();
        --m_count;
        if (wasFull || !delivered)
            m_changed.notify_all();
    }
}

QueuedRowWriter::QueuedRowWriter(ImageRowAccess* next, int maxWidth, int depth)
    : m_next(next), m_bytesPerPixel(std::size_t(std::max(next->GetWorkingFormat().GetBytesPerPixel(), 0)))
{
    const std::size_t rowSamples = (std::size_t(std::max(maxWidth, 0)) * m_bytesPerPixel + 1) / 2;
    m_handOff = std::make_unique<RowHandOff>(rowSamples, depth,
                                             [this](int x, int y, int width, const std::uint16_t* samples) {
                                                 m_next->WriteRows(x, y, width, samples, this);
                                                 return true;
                                             });
}

void QueuedRowWriter::WriteRows(int x, int y, int width, const uint16_t* data, void* /*context*/)
{
    const std::size_t samples = (std::size_t(std::max(width, 0)) * m_bytesPerPixel + 1) / 2;
    m_handOff->Put(x, y, width, data, samples);
}
