#include "vex/memory.h"

#include <cstdlib>

namespace vex {

namespace {
// Successful allocations left before MemAlloc fails on this thread; -1 means no limit.
thread_local int t_allocationsLeft = -1;
}  // namespace

void* MemAlloc(std::size_t bytes)
{
    if (t_allocationsLeft == 0)
        return nullptr;
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void MemFree(void* block)
{
    std::free(block);
}

bool RoundUpTo256(std::uint32_t n, std::uint32_t& capacity)
{
    if (n > 0xFFFFFF00u)
        return false;
    capacity = (n + 255u) & ~255u;
    return true;
}

AllocationFailureScope::AllocationFailureScope(int allowed) : previous_(t_allocationsLeft)
{
    t_allocationsLeft = allowed < 0 ? 0 : allowed;
}

AllocationFailureScope::~AllocationFailureScope()
{
    t_allocationsLeft = previous_;
}

}  // namespace vex
