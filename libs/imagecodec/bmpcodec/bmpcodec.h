#pragma once
// Windows bitmap files, read and written without any library.
//
// Reading: 40-, 56- and 12-byte info headers; 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, RLE8 and bit fields; top-down or bottom-up.
// Writing: uncompressed bottom-up files with a 40-byte info header from 8-bit
// grey (with a grey palette), 24-bit and 32-bit pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/palette.h"
#include "imagecodec/zeroedbuffer.h"

class BmpDecoder : public FormatDecoder {
public:
    bool OnClose() override;
    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;

private:
    struct InfoHeader {
        uint32_t headerSize = 0;
        int64_t width = 0;
        int64_t height = 0;
        uint32_t planes = 0;
        uint32_t bitsPerPixel = 0;
        uint32_t compression = 0;
        uint32_t xPixelsPerMetre = 0;
        uint32_t yPixelsPerMetre = 0;
        uint32_t colorsUsed = 0;
    };

    void Reset();
    bool ReadInfoHeader();
    bool IsSupportedLayout() const;
    bool ReadPalette();
    bool ReadPaletteEntries();
    vex::PixelFormat ChooseNativeFormat() const;
    // The layout of a 16-bit file's masks; invalid for masks of no known layout.
    vex::PixelFormat Format16() const;
    bool FourthBytesAllZero(bool& allZero);
    bool DecodeRle8();

    InfoHeader header_;
    uint64_t start_ = 0;       // where the file header begins
    uint32_t dataOffset_ = 0;  // pixel data, from the file header's start
    uint32_t redMask_ = 0;
    uint32_t greenMask_ = 0;
    uint32_t blueMask_ = 0;
    uint32_t alphaMask_ = 0;
    uint64_t pixelPosition_ = 0;
    uint64_t strideBytes_ = 0;  // a stored row with its padding
    ZeroedBuffer rleImage_;
    bool greyRamp_ = false;
    bool opaque32_ = false;  // a 32-bit file whose fourth bytes are all zero
    std::unique_ptr<Palette> palette_;
    bool bottomUp_ = true;
};

class BmpEncoder : public FormatEncoder {
public:
    bool WantsBottomUpRows() const override { return true; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool WriteHeader() override;
    bool WriteRow(const LineBuffer& line) override;

private:
    std::vector<uint8_t> row_;
};

class BmpCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "BMP - Windows Bitmap"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override { return "bmp;dib"; }
    uint32_t GetFileType() const override { return FourCharCode("BMP "); }
};

std::unique_ptr<FormatCodec> CreateBmpCodec();
