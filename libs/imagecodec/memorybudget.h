#pragma once
// The one limit on what a decoder may allocate for a whole image.
//
// Some layouts are decoded into memory in one piece (run-length BMP, TGA, GIF,
// interlaced PNG, ...). Their size comes from the file header, so a crafted
// header could ask for any amount. Decoders check every such buffer against
// this budget before allocating it and fail with a report when it does not fit.
//
// The default is half of the machine's physical memory: any image the machine
// can really hold passes, a lie in a header does not. Tests lower it with
// SetDecoderMemoryBudget.
#include <cstdint>

uint64_t GetDecoderMemoryBudget();
// Sets the budget in bytes; 0 returns to the default.
void SetDecoderMemoryBudget(uint64_t bytes);
// Whether a buffer of this many bytes may be allocated.
bool FitsDecoderMemoryBudget(uint64_t bytes);

// Restores the previous budget when it goes out of scope (for tests).
class ScopedDecoderMemoryBudget {
public:
    explicit ScopedDecoderMemoryBudget(uint64_t bytes);
    ~ScopedDecoderMemoryBudget();
    ScopedDecoderMemoryBudget(const ScopedDecoderMemoryBudget&) = delete;
    ScopedDecoderMemoryBudget& operator=(const ScopedDecoderMemoryBudget&) = delete;

private:
    uint64_t previous_;
};
