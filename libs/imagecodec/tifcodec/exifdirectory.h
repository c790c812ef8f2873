#pragma once
// One Exif or GPS sub-directory of a TIFF file, serialised from Exiv2's
// parsed data.
//
// Every datum goes in with its own tag, type, count and value bytes in the
// file's byte order; entries are sorted by tag, values longer than four bytes
// follow the entries at even offsets, and Interoperability data become a
// directory of their own behind the Exif directory.
#include <cstdint>
#include <vector>

#include <exiv2/exif.hpp>
#include <exiv2/types.hpp>

enum class ExifGroup {
    Exif,  // Exiv2's "Photo" group, with "Iop" as its sub-directory
    Gps,   // Exiv2's "GPSInfo" group
};

// The bytes that belong at file offset `position` (which must be even): the
// directory starts at their first byte. False, leaving `bytes` empty, when
// there is nothing of the group to write or an offset would not fit in 32 bits.
bool EncodeExifDirectory(const Exiv2::ExifData& part, ExifGroup group, uint64_t position,
                         Exiv2::ByteOrder byteOrder, std::vector<uint8_t>& bytes);
