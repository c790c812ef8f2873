#include "imagecodec/tifcodec/tiffrawrational.h"

#include <vector>

#include "imagecodec/filepositionkeeper.h"
#include "vex/vexfile.h"

namespace {

constexpr uint16_t kTypeRational = 5;
constexpr size_t kEntryBytes = 12;

uint16_t Load16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Load32(const uint8_t* p, bool bigEndian)
{
    return bigEndian
               ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
               : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool ReadAt(vex::VexFile* file, uint64_t offset, void* buffer, int64_t count)
{
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           file->SeekExact(static_cast<int64_t>(offset), vex::VexFile::kFromStart) &&
           file->Read(buffer, count) == count;
}

}  // namespace

bool ReadRawRational(vex::VexFile* file, bool bigEndian, uint64_t directoryOffset, uint16_t tag,
                     TiffRational& value)
{
    if (file == nullptr)
        return false;
    FilePositionKeeper keeper(file);
    uint8_t countBytes[2];
    if (!ReadAt(file, directoryOffset, countBytes, 2))
        return false;
    const uint16_t count = Load16(countBytes, bigEndian);
    std::vector<uint8_t> entries(size_t{count} * kEntryBytes);
    if (!ReadAt(file, directoryOffset + 2, entries.data(), static_cast<int64_t>(entries.size())))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + i * kEntryBytes;
        if (Load16(entry, bigEndian) != tag)
            continue;
        if (Load16(entry + 2, bigEndian) != kTypeRational || Load32(entry + 4, bigEndian) < 1)
            return false;
        uint8_t pair[8];
        if (!ReadAt(file, Load32(entry + 8, bigEndian), pair, 8))
            return false;
        value.numerator = Load32(pair, bigEndian);
        value.denominator = Load32(pair + 4, bigEndian);
        return true;
    }
    return false;
}
