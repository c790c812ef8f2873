/*
 * The table is stored in whole 32-bit words, and single entries are written in B, G, R, A byte
 * order.
 */
#include "imagecodec/palette.h"

#include <cstring>
#include <new>

#include "imagecodec/sizecheck.h"

bool Palette::Init(uint32_t count, uint32_t entrySize, const void* source)
{
    // Reset first, so any failure below leaves an empty palette.
    count_ = 0;
    entrySize_ = 0;
    words_.clear();
    const auto bytes = CheckedMul(count, entrySize);
    if (!bytes)
        return false;
    try {
        // Rounded up to whole words: 3 entries of 3 bytes are 9 bytes, held in (9 + 3) / 4 = 3
        // zeroed words.
        words_.assign((*bytes + 3) / 4, 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    count_ = count;
    entrySize_ = entrySize;
    if (source != nullptr && *bytes != 0)
        std::memcpy(GetData(), source, *bytes);
    return true;
}

void Palette::SetEntry(uint32_t index, uint8_t blue, uint8_t green, uint8_t red)
{
    // An entry shorter than 4 bytes has no room for the four bytes written below.
    if (index >= count_ || entrySize_ < 4)
        return;
    uint8_t* entry = GetData() + size_t{index} * entrySize_;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0xFF;
}
