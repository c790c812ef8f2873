#pragma once
// The library's raw memory routines. They never throw: a failed allocation
// answers null and the caller reports it (only NewMemArray, for callers that
// handle std::bad_alloc, throws). Tests can make allocations fail on purpose
// to check that a failure leaves everything as it was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace vex {

// malloc/free with a test hook; MemAlloc(0) answers a valid unique block.
// Blocks of kHugePageBytes and more start on a huge-page boundary and are
// offered to the kernel for huge pages (see AdviseHugePages); a last part
// that fills at least half a huge page is given a whole one.
void* MemAlloc(std::size_t bytes);
void MemFree(void* block);

// The size of a huge page of the processor's memory management (2 MiB).
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks the kernel to back the whole huge pages inside the block with huge
// pages. A page of memory costs a fault on its first touch, and on some
// virtual machines a fault is dear (about 15 us for every 4 KiB): a large
// buffer filled once then costs far more in faults than in writes. Only the
// huge pages wholly inside the block are asked for, so the memory in use is
// the same. Advice only: where the kernel cannot follow it nothing changes.
void AdviseHugePages(void* block, std::size_t bytes);

// Has the kernel back every whole page inside the block at once, with one
// call instead of a fault per page on first touch (see above for what
// faults cost). Pages that were backed already keep what they hold; new
// ones are zero. Where the kernel cannot, the pages are backed as they are
// touched, as always.
void PrefaultPages(void* block, std::size_t bytes);

// Frees a MemAlloc block (for std::unique_ptr).
struct MemDeleter {
    void operator()(void* block) const { MemFree(block); }
};
// An array of `count` objects of a trivial type in a MemAlloc block, not
// cleared: for large buffers whose every entry is written before it is
// read. Throws std::bad_alloc when the block cannot be had.
template <typename T> using MemArray = std::unique_ptr<T[], MemDeleter>;
template <typename T> MemArray<T> NewMemArray(std::size_t count)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    if (count > SIZE_MAX / sizeof(T))
        throw std::bad_alloc();
    void* block = MemAlloc(count * sizeof(T));
    if (block == nullptr)
        throw std::bad_alloc();
    return MemArray<T>(static_cast<T*>(block));
}

// The smallest multiple of 256 that holds n entries, the capacity step of
// the library's lists. False when it would pass the 32-bit range.
bool RoundUpTo256(std::uint32_t n, std::uint32_t& capacity);

// While an object of this class lives, allocations made through MemAlloc on
// the current thread fail after the first `allowed` successful ones.
class AllocationFailureScope {
public:
    explicit AllocationFailureScope(int allowed = 0);
    ~AllocationFailureScope();
    AllocationFailureScope(const AllocationFailureScope&) = delete;
    AllocationFailureScope& operator=(const AllocationFailureScope&) = delete;

private:
    int previous_;
};

}  // namespace vex
