#pragma once
// Delivers a running job's progress on the GUI thread every 250 ms, so that a
// job on another thread never touches the GUI itself.
#include <wx/timer.h>

#include "vex/vexthread.h"

class ResizeBase;

class FilterTimer : public wxTimer {
public:
    static constexpr int kPeriodMs = 250;

    // Starts repeating at once, disarmed.
    explicit FilterTimer(ResizeBase* job);
    ~FilterTimer() override;

    // Reports start (again) for the job the timer was made for.
    void Arm();
    // Forgets the job until the next Arm: no report is made.
    void Disarm();
    bool IsArmed();

    // Reports the job's progress when armed and the job is not paused.
    void Notify() override;

private:
    ResizeBase* const m_owner;
    ResizeBase* m_job;
    int m_bArmed = 0;
    vex::VexThreadLock m_lock{"ft"};
};
