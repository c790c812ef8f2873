#include "guicontrols/appbusyhook.h"

#include <utility>

namespace app_busy {
namespace {
// Used on the GUI thread only, like the application object behind it.
std::function<void(int)>& Hook()
{
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

void SetBusyLevelHook(std::function<void(int delta)> hook)
{
    Hook() = std::move(hook);
}

BusyScope::BusyScope()
{
    if (Hook())
        Hook()(+1);
}

BusyScope::~BusyScope()
{
    if (Hook())
        Hook()(-1);
}

}  // namespace app_busy
