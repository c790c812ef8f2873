/*
 * Builds TIFF files in memory through libtiff for tests, and gives helpers to look into and alter
 * them. MakeTiff turns a TiffSpec into tags, then packs every row or tile with PackTestRow. Values
 * come from TestSample or TestFloatSample, so a test can recompute any pixel it expects. The bytes
 * land in a vector through MemoryTiffStream's client procedures. TiffReader reopens such bytes
 * with libtiff, PatchRational and PatchInteger rewrite entries of the first directory by hand,
 * DecodeMapped runs a codec over a memory file, and TifRobustnessFixtures gathers several small
 * MakeTiff outputs.
 */
#pragma once
// TIFF files made by libtiff in memory, in whatever layout a test asks for,
// and small helpers to look into them. Also the fixtures of the decoder
// robustness test.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "codec_test_support.h"
#include "vex/memfile.h"

namespace codectest {

// A growable file in memory for libtiff's client procedures.
struct MemoryTiffStream {
    // The buffer the procedures read and write. It must outlive the TIFF handle, which knows the
    // stream only by its address.
    Bytes* bytes = nullptr;
    // The offset of the next read or write. A seek may leave it past the end: Read then gives 0
    // bytes, and Write grows the buffer.
    uint64_t position = 0;

    static tmsize_t Read(thandle_t h, void* buffer, tmsize_t size)
    {
        auto& s = *static_cast<MemoryTiffStream*>(h);
        // Copies at most what lies between the position and the end, so a read at or past the end
        // returns 0 and a read near the end returns a short count.
        const uint64_t available = s.position < s.bytes->size() ? s.bytes->size() - s.position : 0;
        const uint64_t n = std::min<uint64_t>(available, static_cast<uint64_t>(size));
        if (n > 0)
            std::memcpy(buffer, s.bytes->data() + s.position, n);
        s.position += n;
        return static_cast<tmsize_t>(n);
    }
    static tmsize_t Write(thandle_t h, void* buffer, tmsize_t size)
    {
        auto& s = *static_cast<MemoryTiffStream*>(h);
        const uint64_t end = s.position + static_cast<uint64_t>(size);
        // Writing past the end grows the vector, and resize zero-fills any gap left by an earlier
        // seek.
        if (end > s.bytes->size())
            s.bytes->resize(end);
        std::memcpy(s.bytes->data() + s.position, buffer, static_cast<size_t>(size));
        s.position = end;
        return size;
    }
    static toff_t Seek(thandle_t h, toff_t offset, int whence)
    {
        auto& s = *static_cast<MemoryTiffStream*>(h);
        // SEEK_SET sets the position outright and SEEK_CUR moves it; any other whence counts from
        // the end of the buffer.
        if (whence == SEEK_SET)
            s.position = offset;
        else if (whence == SEEK_CUR)
            s.position += offset;
        else
            s.position = s.bytes->size() + offset;
        return s.position;
    }
    // Nothing to release: the buffer belongs to the caller.
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<MemoryTiffStream*>(h)->bytes->size(); }
    // Reporting no mapping makes libtiff read through Read, so these files are never
    // memory-mapped.
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    TIFF* Open(const char* mode)
    {
        // Gives libtiff this object's address as the handle, so the stream must stay in place
        // until TIFFClose. Mode letters such as "r", "wl" and "wb" pick reading, or writing in
        // little- or big-endian order.
        return TIFFClientOpen("memory", mode, this, &Read, &Write, &Seek, &Close, &Size, &Map, &Unmap);
    }
};

// The sample a test file holds at (x, y) in sample s, for integer layouts.
inline uint32_t TestSample(uint32_t x, uint32_t y, uint32_t s, int bits)
{
    // Masks the result to the sample depth. From 16 bits up, the product is repeated in every byte
    // lane, so the high bytes vary too.
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((uint64_t{1} << bits) - 1);
    const uint64_t spread = bits >= 16 ? 0x01010101ull : 1;  // use the high bytes of deep samples too
    // Example at 8 bits, x=1, y=0, s=0: (37 + 7) * 13 = 572, masked to 60. At 16 bits, 572 *
    // 0x01010101 keeps 0x3E3C = 15932.
    return static_cast<uint32_t>(((x * 37 + y * 11 + s * 101 + 7) * spread * 13) & mask);
}

// Floating-point grey values, including the ones the decoder must clamp.
inline float TestFloatSample(uint32_t x, uint32_t y)
{
    const float values[] = {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            0.75f};
    // (x + 3y) mod 8 picks the value. For example, x=5, y=0 gives -1 and x=6, y=0 gives NaN, both
    // outside 0..1.
    return values[(x + 3 * y) % 8];
}

struct TiffSpec {
    uint32_t width = 5;
    uint32_t height = 3;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 8;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    std::vector<uint16_t> extraSamples = {};
    bool tiled = false;
    uint32_t tileWidth = 16;
    uint32_t tileLength = 16;
    uint32_t rowsPerStrip = 2;
    bool bigEndian = false;
    // Sets further tags before any data is written.
    std::function<void(TIFF*)> moreTags = {};
};

// Packs the samples of one row (all samples, or one plane) the way TIFF stores them.
inline Bytes PackTestRow(const TiffSpec& spec, uint32_t y, int plane, uint32_t x0, uint32_t count)
{
    const int bits = spec.bitsPerSample;
    // With plane < 0 (contiguous) every sample of a pixel is packed; otherwise only that plane's
    // single sample is.
    const uint32_t samples = plane < 0 ? spec.samplesPerPixel : 1;
    // The size is rounded up to whole bytes: 19 one-bit samples need (19 + 7) / 8 = 3 bytes.
    Bytes row((static_cast<uint64_t>(count) * samples * bits + 7) / 8, 0);
    uint64_t bit = 0;
    for (uint32_t x = x0; x < x0 + count; ++x) {
        for (uint32_t i = 0; i < samples; ++i, bit += bits) {
            const uint32_t s = plane < 0 ? i : static_cast<uint32_t>(plane);
            // Columns past the image width, which tile padding reaches, are written as zero.
            const bool inside = x < spec.width;
            // Only 32-bit IEEE samples use the float pattern; any other depth is packed as
            // integers, whatever the sample format says.
            if (spec.sampleFormat == SAMPLEFORMAT_IEEEFP && bits == 32) {
                const float value = inside ? TestFloatSample(x, y) : 0.0f;
                std::memcpy(row.data() + bit / 8, &value, 4);
                continue;
            }
            const uint32_t value = inside ? TestSample(x, y, s, bits) : 0;
            if (bits < 8) {
                // Sub-byte samples fill each byte from its most significant bit. At 1 bit, the
                // first sample is shifted by 7 and the second by 6.
                row[bit / 8] |= static_cast<uint8_t>(value << (8 - bits - bit % 8));
            } else {
                // Host order: libtiff swaps when the file's order differs.
                if (bits == 8)
                    row[bit / 8] = static_cast<uint8_t>(value);
                else if (bits == 16) {
                    const uint16_t v = static_cast<uint16_t>(value);
                    std::memcpy(row.data() + bit / 8, &v, 2);
                } else if (bits == 24) {
                    // 24-bit samples are stored low byte first.
                    row[bit / 8] = static_cast<uint8_t>(value);
                    row[bit / 8 + 1] = static_cast<uint8_t>(value >> 8);
                    row[bit / 8 + 2] = static_cast<uint8_t>(value >> 16);
                } else {
                    std::memcpy(row.data() + bit / 8, &value, 4);
                }
            }
        }
    }
    return row;
}

inline Bytes MakeTiff(const TiffSpec& spec)
{
    Bytes bytes;
    MemoryTiffStream stream;
    stream.bytes = &bytes;
    TIFF* tif = stream.Open(spec.bigEndian ? "wb" : "wl");
    if (tif == nullptr)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, spec.sampleFormat);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, spec.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
    if (!spec.extraSamples.empty())
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(spec.extraSamples.size()),
                     spec.extraSamples.data());
    // A palette has 2^bits entries. Each 8-bit value v is stored as v * 257, which puts v in the
    // high byte, so the colours read back as the index, 255 minus the index, and index * 7 mod
    // 256.
    if (spec.photometric == PHOTOMETRIC_PALETTE) {
        const size_t entries = size_t{1} << spec.bitsPerSample;
        static std::vector<uint16_t> red, green, blue;
        red.assign(entries, 0);
        green.assign(entries, 0);
        blue.assign(entries, 0);
        for (size_t i = 0; i < entries; ++i) {
            red[i] = static_cast<uint16_t>(i * 257);
            green[i] = static_cast<uint16_t>((255 - i % 256) * 257);
            blue[i] = static_cast<uint16_t>(((i * 7) % 256) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (spec.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, spec.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, spec.tileLength);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip);
    }
    // Runs after the layout tags and before any strip or tile is written, so the extra tags go
    // into the same directory.
    if (spec.moreTags)
        spec.moreTags(tif);

    // With separate planes, each sample gets its own full pass over the image; contiguous data
    // makes one pass with plane -1.
    const int planes = spec.planar == PLANARCONFIG_SEPARATE ? spec.samplesPerPixel : 1;
    bool ok = true;
    for (int p = 0; p < planes && ok; ++p) {
        const int plane = spec.planar == PLANARCONFIG_SEPARATE ? p : -1;
        if (spec.tiled) {
            for (uint32_t ty = 0; ty < spec.height && ok; ty += spec.tileLength) {
                for (uint32_t tx = 0; tx < spec.width && ok; tx += spec.tileWidth) {
                    Bytes tile;
                    // Every tile is written at full size. Rows below the image repeat its last
                    // row, and columns past the width are zero.
                    for (uint32_t r = 0; r < spec.tileLength; ++r) {
                        const Bytes row =
                            PackTestRow(spec, std::min(ty + r, spec.height - 1), plane, tx, spec.tileWidth);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    // TIFFWriteTile returns -1 on failure. Contiguous data is written as sample 0.
                    ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0,
                                       static_cast<uint16_t>(std::max(plane, 0))) >= 0;
                }
            }
        } else {
            for (uint32_t y = 0; y < spec.height && ok; ++y) {
                Bytes row = PackTestRow(spec, y, plane, 0, spec.width);
                // TIFFWriteScanline returns 1 on success. The first failure ends every loop
                // through ok.
                ok = TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(std::max(plane, 0))) == 1;
            }
        }
    }
    // The directory is written at close, so the bytes are complete only after this call. The
    // stream sits on this stack frame, so it must outlive the handle.
    TIFFClose(tif);
    // Any failed write gives an empty vector, which callers check for.
    return ok ? bytes : Bytes();
}

// libtiff's view of a file, for checking what an encoder wrote.
class TiffReader {
public:
    // Copies the bytes so that the stream reads a buffer this reader owns. tif_ stays null if
    // libtiff rejects the file.
    explicit TiffReader(const Bytes& bytes) : bytes_(bytes)
    {
        stream_.bytes = &bytes_;
        tif_ = stream_.Open("r");
    }
    ~TiffReader()
    {
        if (tif_ != nullptr)
            TIFFClose(tif_);
    }
    // A copy would share the handle and leave its stream pointing at the other object's buffer.
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    TIFF* get() const { return tif_; }
    uint32_t U32(uint32_t tag) const
    {
        // A missing tag leaves v at 0, so absence reads as 0. The same holds for U16 and F.
        uint32_t v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    uint16_t U16(uint32_t tag) const
    {
        uint16_t v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    float F(uint32_t tag) const
    {
        float v = 0;
        TIFFGetField(tif_, tag, &v);
        return v;
    }
    // For tags stored as a count and a pointer, such as an ICC profile. Returns empty when the tag
    // is missing or has no data, and otherwise copies the bytes out of the handle's memory.
    Bytes Blob(uint32_t tag) const
    {
        uint32_t count = 0;
        void* data = nullptr;
        if (TIFFGetField(tif_, tag, &count, &data) != 1 || data == nullptr)
            return {};
        const auto* p = static_cast<const uint8_t*>(data);
        return Bytes(p, p + count);
    }

private:
    Bytes bytes_;
    MemoryTiffStream stream_;
    TIFF* tif_ = nullptr;
};

// Rewrites the first rational of a RATIONAL tag of the first directory.
inline bool PatchRational(Bytes& file, uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    // The header's first byte picks the order: 'M' means big-endian, anything else little-endian.
    const bool big = file[0] == 'M';
    auto get16 = [&](size_t at) {
        return big ? static_cast<uint16_t>((file[at] << 8) | file[at + 1])
                   : static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
    };
    auto get32 = [&](size_t at) {
        return big ? (uint32_t(get16(at)) << 16) | get16(at + 2)
                   : uint32_t(get16(at)) | (uint32_t(get16(at + 2)) << 16);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    // In a classic header, the first directory's offset is at byte 4. A 2-byte entry count follows
    // at that offset, then 12-byte entries: with the directory at 100, the third entry starts at
    // 100 + 2 + 24 = 126.
    const size_t directory = get32(4);
    const uint16_t count = get16(directory);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        // An entry is changed only when both its tag and its type match.
        if (get16(entry) == tag && get16(entry + 2) == TIFF_RATIONAL) {
            // A rational takes 8 bytes, more than an entry's 4-byte field, so the field holds the
            // offset where the numerator and denominator are stored.
            const size_t value = get32(entry + 8);
            put32(value, numerator);
            put32(value + 4, denominator);
            return true;
        }
    }
    // The tag is missing or not RATIONAL; the file is unchanged.
    return false;
}

// Rewrites a SHORT or LONG tag of the first directory in place.
inline bool PatchInteger(Bytes& file, uint16_t tag, uint32_t value)
{
    const bool big = file[0] == 'M';
    auto get16 = [&](size_t at) {
        return big ? static_cast<uint16_t>((file[at] << 8) | file[at + 1])
                   : static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
    };
    auto get32 = [&](size_t at) {
        return big ? (uint32_t(get16(at)) << 16) | get16(at + 2)
                   : uint32_t(get16(at)) | (uint32_t(get16(at + 2)) << 16);
    };
    const size_t directory = get32(4);
    const uint16_t count = get16(directory);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (get16(entry) != tag)
            continue;
        // A SHORT value takes 2 bytes of the entry's field; any other type is written as 4 bytes.
        int width = get16(entry + 2) == TIFF_SHORT ? 2 : 4;
        // The type is a 2-byte field at entry + 2, with its low byte at +3 in big-endian and +2 in
        // little-endian. For example, 100000 does not fit a SHORT, so the type becomes LONG and
        // all 4 bytes are written.
        if (width == 2 && value > 0xFFFF) {
            // Too large for a SHORT: the entry becomes a LONG.
            file[entry + (big ? 3 : 2)] = TIFF_LONG;
            file[entry + (big ? 2 : 3)] = 0;
            width = 4;
        }
        // Writes into the value field at entry + 8, most significant byte first in big-endian
        // files.
        for (int b = 0; b < width; ++b)
            file[entry + 8 + static_cast<size_t>(b)] =
                static_cast<uint8_t>(big ? value >> (8 * (width - 1 - b)) : value >> (8 * b));
        // Only the first entry with the tag is changed.
        return true;
    }
    return false;
}

// DecodeBytes over a file that can be mapped into memory, as files on disk
// can: Exiv2 (which insists on a mapping for TIFF files) finds the metadata.
inline Decoded DecodeMapped(const FormatCodec& codec, const Bytes& file)
{
    Decoded result;
    // The memory file points into this copy. It is declared before handle and decoder, so it is
    // destroyed after both.
    Bytes copy = file;
    vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    std::unique_ptr<FormatDecoder> decoder = codec.CreateDecoderFor(handle.get());
    // Cleared first, so a message read after a failure belongs to this decode.
    ClearLastReportMessage();
    if (!decoder->Open()) {
        result.message = GetLastReportMessage();
        return result;
    }
    result.info = *decoder->GetInfo();
    LineBuffer line(result.info.GetWidth(), result.info.GetFormat(), nullptr, result.info.GetPalette());
    result.ok = true;
    for (int32_t y = 0; y < result.info.GetHeight(); ++y) {
        // If a row fails, the rows read before it stay in result, with ok false.
        if (!decoder->ReadLine(line)) {
            result.ok = false;
            result.message = GetLastReportMessage();
            break;
        }
        result.rows.emplace_back(line.GetData(), line.GetData() + line.GetBytesPerLine());
    }
    // Close runs whether reading succeeded or not; a failed Open returns earlier without it.
    decoder->Close();
    return result;
}

// Small files in many layouts, for the decoder robustness test.
inline std::vector<Bytes> TifRobustnessFixtures()
{
    std::vector<Bytes> files;
    // The base is a 6x4 grey 8-bit image in strips. Each fixture below copies it and changes some
    // fields.
    TiffSpec grey;
    grey.width = 6;
    grey.height = 4;
    files.push_back(MakeTiff(grey));

    TiffSpec rgbLzw = grey;
    rgbLzw.photometric = PHOTOMETRIC_RGB;
    rgbLzw.samplesPerPixel = 3;
    rgbLzw.compression = COMPRESSION_LZW;
    rgbLzw.moreTags = [](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    };
    files.push_back(MakeTiff(rgbLzw));

    TiffSpec rgba16 = grey;
    rgba16.photometric = PHOTOMETRIC_RGB;
    rgba16.samplesPerPixel = 4;
    rgba16.bitsPerSample = 16;
    rgba16.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    // A big-endian, deflate-compressed 16-bit RGB file with unassociated alpha.
    rgba16.bigEndian = true;
    rgba16.compression = COMPRESSION_ADOBE_DEFLATE;
    files.push_back(MakeTiff(rgba16));

    TiffSpec palette = grey;
    palette.photometric = PHOTOMETRIC_PALETTE;
    files.push_back(MakeTiff(palette));

    TiffSpec tiled = grey;
    tiled.bitsPerSample = 16;
    tiled.tiled = true;
    // At 20x5 with the default 16x16 tiles, there are two tiles across and one down, padded in
    // both directions.
    tiled.width = 20;
    tiled.height = 5;
    tiled.compression = COMPRESSION_PACKBITS;
    files.push_back(MakeTiff(tiled));

    TiffSpec bilevel = grey;
    bilevel.photometric = PHOTOMETRIC_MINISWHITE;
    bilevel.bitsPerSample = 1;
    // Width 19 at 1 bit gives 3 bytes per row; the last byte is partly padding.
    bilevel.width = 19;
    files.push_back(MakeTiff(bilevel));

    TiffSpec cmykPlanes = grey;
    cmykPlanes.photometric = PHOTOMETRIC_SEPARATED;
    cmykPlanes.samplesPerPixel = 4;
    cmykPlanes.bitsPerSample = 16;
    cmykPlanes.planar = PLANARCONFIG_SEPARATE;
    cmykPlanes.width = 3;
    // One row per strip in each of the four planes.
    cmykPlanes.rowsPerStrip = 1;
    files.push_back(MakeTiff(cmykPlanes));

    // Separate planes in strips: one libtiff handle per plane.
    TiffSpec rgbaPlanes = grey;
    rgbaPlanes.photometric = PHOTOMETRIC_RGB;
    rgbaPlanes.samplesPerPixel = 4;
    rgbaPlanes.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
    rgbaPlanes.planar = PLANARCONFIG_SEPARATE;
    rgbaPlanes.compression = COMPRESSION_LZW;
    files.push_back(MakeTiff(rgbaPlanes));

    TiffSpec floatGrey = grey;
    floatGrey.bitsPerSample = 32;
    floatGrey.sampleFormat = SAMPLEFORMAT_IEEEFP;
    floatGrey.moreTags = [](TIFF* tif) {
        // Arbitrary bytes under the ICC tag, so the profile path is exercised on a float image.
        static const char profile[] = "not really a profile, but bytes to carry";
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(sizeof profile), profile);
    };
    files.push_back(MakeTiff(floatGrey));
    return files;
}

}  // namespace codectest
