#pragma once
// The one limit on what the load of one image may allocate.
//
// Some layouts are decoded into memory in one piece (run-length BMP, TGA, GIF,
// interlaced PNG, ...). Their size comes from the file header, so a crafted
// header could ask for any amount. Every buffer that a decoder keeps for an
// image (the whole image, a band of tiles, a raster, its rows), and the
// loader's copy of the image, is charged to one account per image before it
// is allocated; whatever would take the account past the budget fails with a
// report. Checked one by one, a decoder's whole image and the loader's copy
// could each pass and together take twice the budget.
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

// The bytes one image's load holds. Not thread-safe: one load, one thread.
class DecoderMemoryAccount {
public:
    // Charges the bytes when the account's total stays within the budget;
    // false, and nothing charged, otherwise.
    bool Charge(uint64_t bytes);
    void Release(uint64_t bytes);
    uint64_t Charged() const { return charged_; }
    // The most the account held at once.
    uint64_t Peak() const { return peak_; }

private:
    uint64_t charged_ = 0;
    uint64_t peak_ = 0;
};

// While it lives, ChargeDecoderMemory on this thread charges `account`
// (scopes nest; the innermost wins).
class ChargingDecoderMemoryTo {
public:
    explicit ChargingDecoderMemoryTo(DecoderMemoryAccount& account);
    ~ChargingDecoderMemoryTo();
    ChargingDecoderMemoryTo(const ChargingDecoderMemoryTo&) = delete;
    ChargingDecoderMemoryTo& operator=(const ChargingDecoderMemoryTo&) = delete;

private:
    DecoderMemoryAccount* previous_;
};

// What decoders ask before they allocate a buffer they keep: charges the
// account of the image being decoded on this thread, or, outside any,
// whether the bytes fit the budget alone.
bool ChargeDecoderMemory(uint64_t bytes);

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
