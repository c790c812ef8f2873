#pragma once
// Helpers for the source-image tests: small image files written by hand
// (BMP and TGA, whose layouts are simple enough to state here), the codecs
// registered as at start-up, and a capture of the toolkit's error log.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "common/source/pixelcaches.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"

namespace sourcetest {

using Bytes = std::vector<uint8_t>;

inline void PutLE16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutLE32(Bytes& b, uint32_t v)
{
    PutLE16(b, v & 0xFFFF);
    PutLE16(b, v >> 16);
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// File and info header of an uncompressed bottom-up BMP.
inline Bytes BmpHeader(int width, int height, int bitsPerPixel, uint32_t paletteEntries)
{
    const uint32_t rowBytes = ((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
    const uint32_t dataOffset = 14 + 40 + paletteEntries * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    PutLE32(b, dataOffset + rowBytes * static_cast<uint32_t>(height));
    PutLE32(b, 0);
    PutLE32(b, dataOffset);
    PutLE32(b, 40);
    PutLE32(b, static_cast<uint32_t>(width));
    PutLE32(b, static_cast<uint32_t>(height));
    PutLE16(b, 1);
    PutLE16(b, static_cast<uint32_t>(bitsPerPixel));
    PutLE32(b, 0);  // uncompressed
    PutLE32(b, rowBytes * static_cast<uint32_t>(height));
    PutLE32(b, 3780);  // 96 dpi
    PutLE32(b, 3780);
    PutLE32(b, paletteEntries);
    PutLE32(b, 0);
    return b;
}

// A 24-bit BMP; pixel(x, y) gives 0xRRGGBB for column x of row y (row 0 on top).
inline void WriteBmp24(const std::string& path, int width, int height,
                       const std::function<uint32_t(int, int)>& pixel)
{
    Bytes b = BmpHeader(width, height, 24, 0);
    const size_t rowBytes = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            b.push_back(static_cast<uint8_t>(rgb));
            b.push_back(static_cast<uint8_t>(rgb >> 8));
            b.push_back(static_cast<uint8_t>(rgb >> 16));
        }
        b.resize(start + rowBytes, 0);
    }
    WriteFile(path, b);
}

// An 8-bit paletted BMP whose entry i is the colour 0xRRGGBB palette(i).
inline void WriteBmp8(const std::string& path, int width, int height,
                      const std::function<uint8_t(int, int)>& index,
                      const std::function<uint32_t(int)>& palette)
{
    Bytes b = BmpHeader(width, height, 8, 256);
    for (int i = 0; i < 256; ++i)
        PutLE32(b, palette(i) & 0xFFFFFF);
    const size_t rowBytes = ((static_cast<size_t>(width) * 8 + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = b.size();
        for (int x = 0; x < width; ++x)
            b.push_back(index(x, y));
        b.resize(start + rowBytes, 0);
    }
    WriteFile(path, b);
}

// A 32-bit true-colour TGA with alpha, top row first; pixel gives 0xAARRGGBB.
inline void WriteTga32(const std::string& path, int width, int height,
                       const std::function<uint32_t(int, int)>& pixel)
{
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLE16(b, static_cast<uint32_t>(width));
    PutLE16(b, static_cast<uint32_t>(height));
    b.push_back(32);
    b.push_back(0x28);  // top-left origin, 8 alpha bits
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutLE32(b, pixel(x, y));
    WriteFile(path, b);
}

// A grey TIFF of 1, 2 or 4 bits per pixel (0 is black), rows packed as the
// format stores them: the first pixel of a byte in its highest bits.
inline void WriteGreyTiff(const std::string& path, int width, int height, int bits,
                          const std::function<unsigned(int, int)>& level)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr) << path;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    Bytes row((static_cast<size_t>(width) * bits + 7) / 8);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const size_t bit = static_cast<size_t>(x) * bits;
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (level(x, y) & ((1u << bits) - 1)) << shift);
        }
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 1);
    }
    TIFFClose(tiff);
}

// A distinct colour for every pixel of images up to 4096 wide.
inline uint32_t UniqueColour(int x, int y)
{
    // Multiplying by an odd number is one-to-one modulo 2^24.
    return ((static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x)) * 2654435761u) & 0xFFFFFF;
}

// A codec that reads its format with a test's own decoder (a standard one
// that does something to its file at a chosen moment, as another program
// would) and writes nothing. Decoder::kExtension names the format.
template <class Decoder> class TestDecoderCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "Test decoder"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override { return std::make_unique<Decoder>(); }
    std::unique_ptr<FormatEncoder> CreateEncoder() const override { return nullptr; }
    vex::string GetExtensions() const override { return Decoder::kExtension; }
    uint32_t GetFileType() const override { return FourCharCode("TEST"); }
};

// Registered before the standard codecs, the test's decoder is the one that
// recognises the files of its format.
template <class Decoder> void RegisterDecoderFirst()
{
    RegisterCodec(
        []() -> std::unique_ptr<FormatCodec> { return std::make_unique<TestDecoderCodec<Decoder>>(); });
}

// Codecs registered as the application does; every pixel cache emptied
// before each test, so no test sees another's images.
class SourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterCodec(&CreateBmpCodec);
        RegisterCodec(&CreateTgaCodec);
        RegisterCodec(&CreateTifCodec);
    }
    static void TearDownTestSuite()
    {
        ReleasePixelCaches();
        DeleteAllCodecs();
    }
    void SetUp() override { ReleasePixelCaches(); }
    void TearDown() override { ReleasePixelCaches(); }
};

// Collects what is logged to the toolkit's log while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<wxString> errors;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override
    {
        if (level == wxLOG_Error)
            errors.push_back(message);
    }

private:
    wxLog* previous_;
};

inline bool AnyContains(const std::vector<wxString>& messages, const wchar_t* text)
{
    for (const wxString& m : messages)
        if (m.Find(text) != wxNOT_FOUND)
            return true;
    return false;
}

}  // namespace sourcetest
