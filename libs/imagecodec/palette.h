#pragma once
// The colour table of a paletted image.
//
// Image palettes hold 2^(bits per pixel) entries of 4 bytes; each entry is one
// pixel in the "32 bit ARGB" layout (bytes B, G, R, A), which is what the row
// conversion expands indices into. A new palette is zero-filled, so an index
// beyond the entries a file supplied reads as black instead of stale memory.
#include <cstddef>
#include <cstdint>
#include <vector>

class Palette {
public:
    Palette() = default;
    // Sets both counts and allocates count x entrySize zero bytes, then copies
    // that many bytes from `source` when one is given. False when the block
    // cannot be allocated (the palette is then empty).
    bool Init(uint32_t count, uint32_t entrySize, const void* source = nullptr);

    uint32_t GetCount() const { return count_; }
    uint32_t GetEntrySize() const { return entrySize_; }
    size_t GetByteSize() const { return size_t{count_} * entrySize_; }

    uint8_t* GetData() { return reinterpret_cast<uint8_t*>(words_.data()); }
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(words_.data()); }
    // The entries as ARGB words (meaningful for 4-byte entries).
    const uint32_t* GetArgbEntries() const { return words_.data(); }

    // Stores blue, green, red and an opaque alpha as entry `index`; an index
    // outside the palette is ignored.
    void SetEntry(uint32_t index, uint8_t blue, uint8_t green, uint8_t red);

private:
    uint32_t count_ = 0;
    uint32_t entrySize_ = 0;
    // Kept in whole words so the entries can be handed out as ARGB values.
    std::vector<uint32_t> words_;
};
