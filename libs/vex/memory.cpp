#include "vex/memory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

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
    if (bytes >= kHugePageBytes) {
        // A last part of at least half a huge page is rounded up to a whole
        // one: it then costs one fault instead of hundreds, for at most half
        // a huge page more memory. A smaller one stays in small pages.
        std::size_t size = bytes;
        const std::size_t tail = bytes % kHugePageBytes;
        if (tail >= kHugePageBytes / 2) {
            if (bytes > SIZE_MAX - kHugePageBytes)
                return nullptr;
            size = bytes - tail + kHugePageBytes;
        }
        void* block = nullptr;
        if (posix_memalign(&block, kHugePageBytes, size) != 0)
            return nullptr;
        AdviseHugePages(block, size);
        return block;
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void AdviseHugePages(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1);
    const std::uintptr_t end = (begin + bytes) & ~std::uintptr_t(kHugePageBytes - 1);
    if (block != nullptr && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void PrefaultPages(void* block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t end = (begin + bytes) & ~(page - 1);
    if (block != nullptr && page > 0 && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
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
