#include "common/method/rowhandoff.h"

#include <algorithm>
#include <utility>

RowHandOff::RowHandOff(std::size_t rowWords, int depth, Deliver deliver)
    : m_deliver(std::move(deliver)), m_slots(std::size_t(std::max(depth, 1)))
{
    for (Slot& slot : m_slots)
        slot.pixels.resize(rowWords);
    m_thread = std::thread([this] { DeliverLoop(); });
}

RowHandOff::~RowHandOff()
{
    Finish();
}

bool RowHandOff::Put(int row, const std::uint32_t* pixels)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failed || m_count < m_slots.size(); });
    if (m_failed)
        return false;
    // The slot past the queued ones is free, and the delivering thread does
    // not look at it until it is counted, so it is filled without the lock.
    Slot& slot = m_slots[(m_first + m_count) % m_slots.size()];
    lock.unlock();
    slot.row = row;
    std::copy_n(pixels, slot.pixels.size(), slot.pixels.data());
    lock.lock();
    ++m_count;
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
            delivered = m_deliver(slot.row, slot.pixels.data());
        } catch (...) {
            delivered = false;  // out of memory in the sink: the run fails
        }
        lock.lock();
        if (!delivered)
            m_failed = true;
        m_first = (m_first + 1) % m_slots.size();
        --m_count;
        m_changed.notify_all();
    }
}
