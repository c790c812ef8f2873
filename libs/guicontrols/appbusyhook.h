#pragma once
// While the preview waits for its render thread to stop, the application
// must swallow command events (a click could start another change of the
// document meanwhile). The application object lives in the wizard, above
// this library, so it installs a callback here and the controls call it.
#include <functional>

namespace app_busy {

// Installed by the application at start-up: called with +1 when a control
// becomes busy and -1 when it is done. Passing an empty function removes it.
void SetBusyLevelHook(std::function<void(int delta)> hook);

// Raises the application's busy level for as long as the object lives; does
// nothing when no application installed the hook (tests, tools).
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace app_busy
