#pragma once
// The library's raw memory routines. They never throw: a failed allocation
// answers null and the caller reports it. Tests can make allocations fail on
// purpose to check that a failure leaves everything as it was.
#include <cstddef>

namespace vex {

// malloc/free with a test hook; MemAlloc(0) answers a valid unique block.
void* MemAlloc(std::size_t bytes);
void MemFree(void* block);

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
