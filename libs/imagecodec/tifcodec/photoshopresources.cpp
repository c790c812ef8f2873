/*
 * Rewrites the print resolution inside a Photoshop image resource block in place, walking the
 * resources from the start and stopping early on anything malformed. LoadBE32 and StoreBE32 read
 * and write the big-endian size and value fields. ToFixed16 turns dots per inch into the 16.16
 * fixed-point value stored.
 */
#include "imagecodec/tifcodec/photoshopresources.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kResolutionInfo = 0x03ED;
constexpr uint64_t kResolutionInfoSize = 16;

// Reads four bytes at p as one big-endian value; the caller checks that they lie inside the block.
uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void StoreBE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Truncates rather than rounds. For example, 72 dpi gives 72 x 65536 = 4718592, and 300.9 dpi
// gives 19720601 before the fraction goes.
uint32_t ToFixed16(double dpi)
{
    const double scaled = std::trunc(dpi * 65536.0);
    // NaN, zero and negative dpi all end up as 0.
    if (!(scaled > 0.0))  // also NaN
        return 0;
    if (scaled >= 2147483647.0)
        return 0x7FFFFFFF;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

void UpdateResolutionResource(std::vector<uint8_t>& block, double xDpi, double yDpi)
{
    const uint64_t size = block.size();
    uint64_t position = 0;
    while (size - position >= 8) {
        const uint8_t* resource = block.data() + position;
        if (std::memcmp(resource, "8BIM", 4) != 0)
            return;
        const uint16_t id = static_cast<uint16_t>((resource[4] << 8) | resource[5]);
        // Length byte and text, padded to an even total.
        const uint64_t nameLength = resource[6];
        // A name length of 0 takes 2 bytes (the length byte plus one pad byte), and a length of 3
        // takes 4.
        const uint64_t nameField = (nameLength + 2) & ~uint64_t{1};
        const uint64_t sizeAt = position + 6 + nameField;
        if (sizeAt + 4 > size)
            return;
        const uint64_t dataSize = LoadBE32(block.data() + sizeAt);
        const uint64_t dataAt = sizeAt + 4;
        // A resource may end exactly at the end of the block.
        if (dataSize > size - dataAt)
            return;
        // The two values sit 8 bytes apart in the data, at offsets 0 and 8. Only the first
        // matching resource is not special: every resolution resource that is big enough gets
        // rewritten.
        if (id == kResolutionInfo && dataSize >= kResolutionInfoSize) {
            StoreBE32(block.data() + dataAt, ToFixed16(xDpi));
            StoreBE32(block.data() + dataAt + 8, ToFixed16(yDpi));
        }
        // The data is padded to an even length. A dataSize of 5 moves position on by 6.
        position = dataAt + dataSize + (dataSize & 1);
        if (position > size)
            return;
    }
}
