#pragma once
// Read-only mappings of files that another program may cut short while they
// are mapped.
//
// Touching a mapped page that lies wholly past a file's new end raises
// SIGBUS, and by default that ends the whole program. Inside a guarded
// mapping such a page reads as zeros instead, and the mapping remembers that
// it was cut, so that whoever read from it can throw away what it read. A
// SIGBUS anywhere else goes on to whatever handled it before (by default it
// still ends the program).
//
// The guard is a process-wide SIGBUS handler, installed with the first
// mapping. A few dozen guarded mappings may exist at once; beyond that a
// mapping is refused, and its user reads the file instead.
#include <cstddef>

namespace vex::platform {

class GuardedMapping {
public:
    // Maps `length` bytes of the open, readable file `fd` from its start.
    // Check IsValid afterwards.
    GuardedMapping(int fd, size_t length);
    ~GuardedMapping();
    GuardedMapping(const GuardedMapping&) = delete;
    GuardedMapping& operator=(const GuardedMapping&) = delete;

    bool IsValid() const { return data_ != nullptr; }
    void* Data() const { return data_; }
    size_t Length() const { return length_; }
    // Whether a page past the file's end was touched: what was read from
    // the mapping may hold zeros in place of the file's bytes.
    bool WasCut() const;

private:
    void* data_ = nullptr;
    size_t length_ = 0;
    int slot_ = -1;  // the mapping's entry in the handler's table
};

}  // namespace vex::platform
