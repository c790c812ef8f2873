/*
 * Tells whether a classic TIFF file stops short of the data it points at, without relying on
 * libtiff's messages. TiffDirectoryPassesTheEnd reads the header and first directory as raw bytes,
 * and its FilePositionKeeper puts the file position back on every return. TiffStripsPassTheEnd
 * compares each strip or tile of an open handle against a file size the caller gives. Both answer
 * false when they cannot tell (null input, unknown size, a read that fails), so only an overrun
 * the bytes prove counts.
 */
#include "imagecodec/tifcodec/tiffcutcheck.h"

#include <algorithm>
#include <vector>

#include "imagecodec/filepositionkeeper.h"
#include "imagecodec/tifcodec/tiffrawbytes.h"

namespace {

// Byte order mark, version and first directory offset.
constexpr uint64_t kHeaderBytes = 8;
// Tag, type, count and value-or-offset: 2, 2, 4 and 4 bytes.
constexpr uint64_t kEntryBytes = 12;
// What a directory entry holds in place; longer values are stored elsewhere.
constexpr uint64_t kInPlaceBytes = 4;

// Bytes of one value of a classic TIFF field type; 0 for types unknown here.
uint64_t TypeBytes(uint16_t type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_ASCII:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
        return 1;
    case TIFF_SHORT:
    case TIFF_SSHORT:
        return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD:
        return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The offset is checked first so `fileSize - offset` cannot wrap: offset 100, bytes 20, size 110
// gives 20 > 10, true.
bool PassesTheEnd(uint64_t offset, uint64_t bytes, uint64_t fileSize)
{
    return offset > fileSize || bytes > fileSize - offset;
}

}  // namespace

bool TiffDirectoryPassesTheEnd(vex::VexFile* file)
{
    if (file == nullptr)
        return false;
    const int64_t signedSize = file->GetSize();
    if (signedSize < 0)
        return false;
    const auto size = static_cast<uint64_t>(signedSize);
    // A file shorter than its header is cut.
    if (size < kHeaderBytes)
        return true;
    FilePositionKeeper keeper(file);
    uint8_t header[kHeaderBytes];
    if (!ReadTiffBytesAt(file, 0, header, kHeaderBytes))
        return false;
    // Only 'M' picks big-endian; any other first byte is read as little-endian.
    const bool bigEndian = header[0] == 'M';
    const uint64_t offset = LoadTiff32(header + 4, bigEndian);
    uint8_t countBytes[2];
    if (PassesTheEnd(offset, sizeof countBytes, size))
        return true;
    if (!ReadTiffBytesAt(file, offset, countBytes, sizeof countBytes))
        return false;
    const uint64_t count = LoadTiff16(countBytes, bigEndian);
    // At most 65535 entries of 12 bytes, and only when the file holds them.
    if (PassesTheEnd(offset + sizeof countBytes, count * kEntryBytes, size))
        return true;
    // The check above bounds this buffer by the file size, and by 786420 bytes at most.
    std::vector<uint8_t> entries(count * kEntryBytes);
    if (!ReadTiffBytesAt(file, offset + sizeof countBytes, entries.data(),
                         static_cast<int64_t>(entries.size())))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + i * kEntryBytes;
        // Unknown types give 0 bytes and are never checked; RATIONAL with count 2 gives 16 bytes.
        // Even 8 × 0xFFFFFFFF fits in 64 bits.
        const uint64_t bytes = TypeBytes(LoadTiff16(entry + 2, bigEndian)) * LoadTiff32(entry + 4, bigEndian);
        // Values of 4 bytes or fewer sit in the entry, so their last field is not an offset.
        if (bytes > kInPlaceBytes && PassesTheEnd(LoadTiff32(entry + 8, bigEndian), bytes, size))
            return true;
    }
    return false;
}

bool TiffStripsPassTheEnd(TIFF* tif, uint64_t fileSize)
{
    if (tif == nullptr)
        return false;
    const bool tiled = TIFFIsTiled(tif) != 0;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // Clamped to 1..height, so height 0 still gives a divisor of 1.
    rowsPerStrip = std::max<uint32_t>(1, std::min(rowsPerStrip, height));
    // Rounds up: height 10 in strips of 4 rows gives 3 strips.
    const uint32_t stripsPerPlane = height / rowsPerStrip + (height % rowsPerStrip != 0 ? 1 : 0);

    // As many as the directory's offsets: each was read from the file.
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        if (compression == COMPRESSION_NONE) {
            if (tiled) {
                bytes = TIFFTileSize64(tif);
            } else if (stripsPerPlane > 0) {
                // With separate planes strips number on plane after plane, so the index within the
                // plane gives the first row. For the third strip of height 10 in strips of 4,
                // firstRow is 8 and the strip holds 2 rows.
                const uint32_t firstRow = (i % stripsPerPlane) * rowsPerStrip;
                bytes = TIFFVStripSize64(tif, std::min(rowsPerStrip, height - firstRow));
            }
        }
        if (PassesTheEnd(TIFFGetStrileOffset(tif, i), bytes, fileSize))
            return true;
    }
    return false;
}
