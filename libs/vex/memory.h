#pragma once
// The library's raw memory routines. They never throw: a failed allocation
// answers null and the caller reports it. Tests can make allocations fail on
// purpose to check that a failure leaves everything as it was.
#include <cstddef>
#include <cstdint>

namespace vex {

// malloc/free with a test hook; MemAlloc(0) answers a valid unique block.
void* MemAlloc(std::size_t bytes);
void MemFree(void* block);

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
