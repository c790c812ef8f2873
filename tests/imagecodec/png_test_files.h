#pragma once
// PNG files for the tests, written by libpng itself from rows in PNG's own
// layout (big-endian samples, sub-byte pixels first in the high bits), and
// small tools to look into and patch the chunks of a file.
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "codec_test_support.h"

namespace codectest {

struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int colorType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<Bytes> rows;  // top row first, in the file's layout
    Bytes palette;            // R, G, B triples
    Bytes transparency;       // tRNS entries of a palette
    std::optional<std::array<uint32_t, 2>> phys;
    int physUnit = PNG_RESOLUTION_METER;
    Bytes icc;
    std::string iccName = "Test profile";
};

namespace pngdetail {

inline void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void NoFlush(png_structp) {}

inline void Quiet(png_structp, png_const_charp) {}

// Everything that may jump back on a library error; no object with a
// destructor lives in this frame.
inline bool WriteWithLibrary(png_structp png, png_infop info, const PngSpec* spec, Bytes* out,
                             png_bytepp rows, png_colorp palette)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, palette, static_cast<int>(spec->palette.size() / 3));
    if (!spec->transparency.empty())
        png_set_tRNS(png, info, spec->transparency.data(), static_cast<int>(spec->transparency.size()),
                     nullptr);
    if (spec->phys)
        png_set_pHYs(png, info, (*spec->phys)[0], (*spec->phys)[1], spec->physUnit);
    if (!spec->icc.empty())
        png_set_iCCP(png, info, spec->iccName.c_str(), PNG_COMPRESSION_TYPE_BASE, spec->icc.data(),
                     static_cast<png_uint_32>(spec->icc.size()));
    png_write_info(png, info);
    if (spec->interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace pngdetail

// The file libpng writes for this description; empty when libpng refuses it.
inline Bytes MakePng(const PngSpec& spec)
{
    Bytes out;
    std::vector<Bytes> rows = spec.rows;
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (pointers.size() != spec.height)
        return {};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngdetail::Quiet);
    png_infop info = png_create_info_struct(png);
    const bool ok = pngdetail::WriteWithLibrary(png, info, &spec, &out, pointers.data(), palette.data());
    png_destroy_write_struct(&png, &info);
    return ok ? out : Bytes{};
}

inline uint32_t ReadBE32(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
}

inline void StoreBE32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Offset of the first chunk of the type (its length field), if any.
inline std::optional<size_t> FindPngChunk(const Bytes& file, const char* type)
{
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = ReadBE32(file, at);
        if (std::memcmp(&file[at + 4], type, 4) == 0)
            return at;
        at += size_t{length} + 12;
    }
    return std::nullopt;
}

inline Bytes PngChunkData(const Bytes& file, const char* type)
{
    const auto at = FindPngChunk(file, type);
    if (!at)
        return {};
    const uint32_t length = ReadBE32(file, *at);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(*at + 8),
                 file.begin() + static_cast<std::ptrdiff_t>(*at + 8 + length));
}

// Recomputes the CRC of the chunk at `at` after a patch.
inline void FixPngChunkCrc(Bytes& file, size_t at)
{
    const uint32_t length = ReadBE32(file, at);
    const uLong crc = crc32(0, &file[at + 4], length + 4);
    StoreBE32(file, at + 8 + length, static_cast<uint32_t>(crc));
}

// Claims another size in the header, with a valid CRC.
inline Bytes WithPngSize(Bytes file, uint32_t width, uint32_t height)
{
    const size_t at = *FindPngChunk(file, "IHDR");
    StoreBE32(file, at + 8, width);
    StoreBE32(file, at + 12, height);
    FixPngChunkCrc(file, at);
    return file;
}

// A real ICC profile: sRGB, or a grey one with gamma 2.2.
inline Bytes MakeIccProfile(bool grey)
{
    if (!grey)
        return SaveProfile(cmsCreate_sRGBProfile());
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return SaveProfile(profile);
}

// Small valid files of many layouts, the seeds of the robustness test.
inline PngSpec PngLayout(uint32_t width, uint32_t height, int colorType, int bitDepth,
                         bool interlaced = false)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = colorType;
    spec.bitDepth = bitDepth;
    spec.interlaced = interlaced;
    return spec;
}

// `count` rows of `bytes` bytes each, a pattern that differs in every row.
inline std::vector<Bytes> PatternRows(uint32_t count, size_t bytes, uint8_t seed)
{
    std::vector<Bytes> result;
    for (uint32_t y = 0; y < count; ++y) {
        Bytes row(bytes);
        for (size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(seed + 31 * y + 17 * i);
        result.push_back(row);
    }
    return result;
}

// The file with one more chunk placed just before the first chunk of type
// `before`. `claimedLength` is what the length field says; the data written
// may be shorter (a lie about the size), and then the file ends there.
inline Bytes WithPngChunk(const Bytes& file, const char* before, const char* type, const Bytes& data,
                          uint32_t claimedLength)
{
    const size_t at = *FindPngChunk(file, before);
    Bytes chunk(8 + data.size() + 4);
    StoreBE32(chunk, 0, claimedLength);
    std::memcpy(&chunk[4], type, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const uLong crc = crc32(crc32(0, &chunk[4], 4), data.data(), static_cast<uInt>(data.size()));
    StoreBE32(chunk, 8 + data.size(), static_cast<uint32_t>(crc));
    Bytes result(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    result.insert(result.end(), chunk.begin(), chunk.end());
    if (claimedLength == data.size())
        result.insert(result.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return result;
}

inline Bytes WithPngChunk(const Bytes& file, const char* before, const char* type, const Bytes& data)
{
    return WithPngChunk(file, before, type, data, static_cast<uint32_t>(data.size()));
}

inline std::vector<Bytes> PngRobustnessFixtures()
{
    std::vector<Bytes> files;

    PngSpec grey1 = PngLayout(13, 5, PNG_COLOR_TYPE_GRAY, 1, true);
    grey1.rows = PatternRows(5, 2, 1);
    files.push_back(MakePng(grey1));

    PngSpec palette4 = PngLayout(5, 4, PNG_COLOR_TYPE_PALETTE, 4);
    palette4.rows = PatternRows(4, 3, 2);
    for (uint8_t i = 0; i < 16; ++i)
        palette4.palette.insert(palette4.palette.end(), {uint8_t(i * 16), uint8_t(255 - i), 7});
    palette4.transparency = {0, 80, 255};
    files.push_back(MakePng(palette4));

    PngSpec rgb8 = PngLayout(6, 4, PNG_COLOR_TYPE_RGB, 8);
    rgb8.rows = PatternRows(4, 18, 3);
    rgb8.phys = std::array<uint32_t, 2>{2835, 3780};
    files.push_back(MakePng(rgb8));

    PngSpec rgba16 = PngLayout(3, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, true);
    rgba16.rows = PatternRows(9, 24, 4);
    files.push_back(MakePng(rgba16));

    PngSpec greyAlpha = PngLayout(4, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
    greyAlpha.rows = PatternRows(3, 8, 5);
    greyAlpha.icc = MakeIccProfile(true);
    files.push_back(MakePng(greyAlpha));

    PngSpec grey16 = PngLayout(5, 2, PNG_COLOR_TYPE_GRAY, 16);
    grey16.rows = PatternRows(2, 10, 6);
    files.push_back(MakePng(grey16));

    PngSpec rgb16 = PngLayout(2, 7, PNG_COLOR_TYPE_RGB, 16, true);
    rgb16.rows = PatternRows(7, 12, 7);
    files.push_back(MakePng(rgb16));

    PngSpec palette2 = PngLayout(9, 6, PNG_COLOR_TYPE_PALETTE, 2, true);
    palette2.rows = PatternRows(6, 3, 8);
    palette2.palette = {0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 255, 255};
    palette2.transparency = {0, 255, 40};
    files.push_back(MakePng(palette2));

    PngSpec greyAlpha16 = PngLayout(3, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true);
    greyAlpha16.rows = PatternRows(5, 12, 9);
    files.push_back(MakePng(greyAlpha16));
    return files;
}

}  // namespace codectest
