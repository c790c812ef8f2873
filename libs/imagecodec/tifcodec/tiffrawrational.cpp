/*
 * Finds one tag in a classic TIFF directory from its raw bytes and returns the first rational of
 * its value as the two stored numbers, with no division.
 */
#include "imagecodec/tifcodec/tiffrawrational.h"

#include <vector>

#include "imagecodec/filepositionkeeper.h"
#include "imagecodec/tifcodec/tiffrawbytes.h"

namespace {

constexpr uint16_t kTypeRational = 5;
constexpr size_t kEntryBytes = 12;

}  // namespace

bool ReadRawRational(vex::VexFile* file, bool bigEndian, uint64_t directoryOffset, uint16_t tag,
                     TiffRational& value)
{
    if (file == nullptr)
        return false;
    FilePositionKeeper keeper(file);
    uint8_t countBytes[2];
    if (!ReadTiffBytesAt(file, directoryOffset, countBytes, 2))
        return false;
    const uint16_t count = LoadTiff16(countBytes, bigEndian);
    // Up to 65535 entries of 12 bytes; a count of 0 leaves the loop empty and the answer false.
    std::vector<uint8_t> entries(size_t{count} * kEntryBytes);
    if (!ReadTiffBytesAt(file, directoryOffset + 2, entries.data(), static_cast<int64_t>(entries.size())))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + i * kEntryBytes;
        // The first matching entry decides; any later entry with the same tag is not looked at.
        if (LoadTiff16(entry, bigEndian) != tag)
            continue;
        // A rational takes 8 bytes, more than an entry holds in place, so the last field is always
        // an offset.
        if (LoadTiff16(entry + 2, bigEndian) != kTypeRational || LoadTiff32(entry + 4, bigEndian) < 1)
            return false;
        uint8_t pair[8];
        if (!ReadTiffBytesAt(file, LoadTiff32(entry + 8, bigEndian), pair, 8))
            return false;
        value.numerator = LoadTiff32(pair, bigEndian);
        value.denominator = LoadTiff32(pair + 4, bigEndian);
        return true;
    }
    return false;
}
