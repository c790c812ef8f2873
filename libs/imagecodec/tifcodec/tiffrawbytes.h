#pragma once
// Reading a TIFF's own bytes, for the few things the decoder looks up
// without libtiff.
#include <cstdint>

#include "vex/vexfile.h"

inline uint16_t LoadTiff16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadTiff32(const uint8_t* p, bool bigEndian)
{
    return bigEndian
               ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
               : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Exactly `count` bytes at `offset`; false when the file cannot give them.
inline bool ReadTiffBytesAt(vex::VexFile* file, uint64_t offset, void* buffer, int64_t count)
{
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           file->SeekExact(static_cast<int64_t>(offset), vex::VexFile::kFromStart) &&
           file->Read(buffer, count) == count;
}
