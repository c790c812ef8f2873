#include "common/resizebase/filtertimer.h"

#include "common/resizebase/resizebase.h"

FilterTimer::FilterTimer(ResizeBase* job) : m_owner(job), m_job(job)
{
    Start(kPeriodMs, wxTIMER_CONTINUOUS);
}

FilterTimer::~FilterTimer()
{
    Stop();
}

void FilterTimer::Arm()
{
    vex::VexLockGuard guard(m_lock);
    m_job = m_owner;
    m_bArmed = 1;
}

void FilterTimer::Disarm()
{
    vex::VexLockGuard guard(m_lock);
    m_job = nullptr;
    m_bArmed = 0;
}

bool FilterTimer::IsArmed()
{
    vex::VexLockGuard guard(m_lock);
    return m_bArmed != 0;
}

void FilterTimer::Notify()
{
    // "ft" is held while the job takes "rb:f": that is the one lock order.
    vex::VexLockGuard guard(m_lock);
    if (m_bArmed == 0 || m_job == nullptr || m_job->IsPaused())
        return;
    // Disarmed for the report, so a report that lets events run cannot
    // re-enter itself.
    m_bArmed = 0;
    m_job->ReportProgress();
    m_bArmed = 1;
}
