#pragma once
// Truevision TGA files, read and written without any library.
//
// Reading: colour-mapped, true-colour and grey images, uncompressed or
// run-length encoded, at 8, 16, 24 and 32 bits per pixel; the whole image is
// decoded when the header is read for pixel reading, and rows are copied out.
// Writing: uncompressed true-colour or grey files with the top-left origin.
// TGA carries no resolution here: decoded images get the default.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/zeroedbuffer.h"

class ChunkReader;

class TgaDecoder : public FormatDecoder {
public:
    bool OnClose() override;
    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;

private:
    struct Header {
        uint8_t idLength = 0;
        uint8_t colorMapType = 0;
        uint8_t imageType = 0;
        uint16_t firstEntry = 0;
        uint16_t mapLength = 0;
        uint8_t mapEntryBits = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint8_t depth = 0;
        uint8_t descriptor = 0;
    };

    bool ReadColorMap();
    // Skips the ID or an unused colour map; a file that ends inside it is cut.
    bool SkipBytes(uint32_t count);
    vex::PixelFormat ChooseNativeFormat() const;
    bool DecodeImage();
    // Reads one pixel of the file's size and writes the output pixel at `target`.
    bool ReadPixel(ChunkReader& reader, uint8_t* target);

    Header header_;
    uint32_t fileBytesPerPixel_ = 0;
    uint32_t outBytesPerPixel_ = 0;
    uint64_t rowBytes_ = 0;
    // 256 entries of B, G, R and A (or 0), zero-filled: indices the file gave
    // no colour for read black.
    std::array<uint8_t, 256 * 4> colorMap_{};
    ZeroedBuffer image_;
};

class TgaEncoder : public FormatEncoder {
public:
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool AllowsLargeImages() const override { return false; }
    bool WriteHeader() override;
    bool WriteRow(const LineBuffer& line) override;
};

class TgaCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "TGA - Truevision Targa"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override { return "tga;targa;tpic;vda;icb;vst"; }
    uint32_t GetFileType() const override { return FourCharCode("TPIC"); }
};

std::unique_ptr<FormatCodec> CreateTgaCodec();
