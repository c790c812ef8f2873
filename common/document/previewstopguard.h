#pragma once
// The preview stops its render thread from the GUI thread, and while it does
// so the resize document must not change its source record under it. The
// preview lives in a higher library, so the flag lives here and the preview
// raises and lowers it; the document's edit commands only read it.
#include <atomic>

namespace preview_guard {

// True while the preview is stopping its render thread.
bool IsStopping();

// Raised by the preview for as long as the returned object lives.
class StoppingScope {
public:
    StoppingScope();
    ~StoppingScope();
    StoppingScope(const StoppingScope&) = delete;
    StoppingScope& operator=(const StoppingScope&) = delete;
};

}  // namespace preview_guard
