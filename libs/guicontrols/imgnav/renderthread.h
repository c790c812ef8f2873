#pragma once
// The platform side of the navigator's rendering: its clock, its sleep and
// the thread that runs one render. The window classes use these for the
// navigator's platform operations; tests replace them with fakes.
#include <cstdint>
#include <memory>

#include "vex/vexthread.h"

class VexImageNavigator;

namespace navigator_platform {

// Priority step of the render thread: it must not slow the GUI down.
constexpr int kRenderPriority = 1;

// A monotonic clock in milliseconds, low 32 bits: a jump of the wall clock
// neither starts a render early nor holds one back.
uint32_t GetTimeMs();
// A plain sleep; on the GUI thread it handles no events.
void Sleep(unsigned long milliseconds);
// False for no thread, else whether it runs.
bool IsRunning(const vex::VexThread* thread);

}  // namespace navigator_platform

// The render thread: one RenderPreview of its navigator. Deleting it waits
// for the render to end.
class NavigatorRenderThread : public vex::VexThread {
public:
    NavigatorRenderThread(VexImageNavigator& owner, bool fullRender)
        : m_owner(owner), m_fullRender(fullRender)
    {}

    void Entry() override;

private:
    VexImageNavigator& m_owner;
    const bool m_fullRender;
};
