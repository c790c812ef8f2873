#include "common/source/arrivingrows.h"

bool ArrivingRows::WaitFor(int32_t rows) const
{
    // Most reads find their rows there already; no lock for them.
    if (Ready() >= rows)
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait(lock, [&] { return m_ended || Ready() >= rows; });
    return Ready() >= rows;
}

void ArrivingRows::Publish(int32_t rows)
{
    {
        // Under the lock, so a reader between its test and its wait cannot
        // miss the notification.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ready.store(rows, std::memory_order_release);
    }
    m_arrived.notify_all();
}

void ArrivingRows::End()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ended = true;
    }
    m_arrived.notify_all();
}
