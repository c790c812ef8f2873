#include "common/document/previewstopguard.h"

namespace preview_guard {
namespace {
// A count rather than a flag: stops can nest (a view stops its render while
// another stop is still unwinding).
std::atomic<int> g_stopping{0};
}  // namespace

bool IsStopping()
{
    return g_stopping.load(std::memory_order_acquire) > 0;
}

StoppingScope::StoppingScope()
{
    g_stopping.fetch_add(1, std::memory_order_acq_rel);
}
StoppingScope::~StoppingScope()
{
    g_stopping.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace preview_guard
