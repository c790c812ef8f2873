/*
 * A steady millisecond clock, a sleep, a running test that accepts null, and a thread running one
 * RenderPreview of its owner.
 */
#include "guicontrols/imgnav/renderthread.h"

#include <chrono>

#include "guicontrols/imgnav/veximagenavigator.h"

namespace navigator_platform {

uint32_t GetTimeMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, the count wraps about every 49.7 days.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(unsigned long milliseconds)
{
    vex::VexThread::Sleep(milliseconds);
}

bool IsRunning(const vex::VexThread* thread)
{
    return thread != nullptr && thread->IsRunning();
}

}  // namespace navigator_platform

void NavigatorRenderThread::Entry()
{
    m_owner.RenderPreview(m_fullRender);
}
