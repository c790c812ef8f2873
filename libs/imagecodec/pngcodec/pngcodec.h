#pragma once
// PNG files, read and written through libpng.
//
// Reading: grey (1 to 16 bits), grey with alpha, paletted (expanded to 24-bit
// colour; transparency is dropped), RGB and RGBA at 8 and 16 bits, with the
// resolution from pHYs and the ICC profile from iCCP. Interlaced files are
// decoded whole when the header is read for pixel reading, others row by row.
// Writing: grey, grey with alpha, RGB and RGBA at 8 and 16 bits per channel,
// with pHYs and, where the profile suits the pixels, iCCP.
// PNG carries no Exif, IPTC or XMP here.
#include <png.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/pngcodec/pngio.h"
#include "imagecodec/pngcodec/pnglayouts.h"
#include "imagecodec/zeroedbuffer.h"

// The zlib level written files are compressed with (0 to 9; 1 unless a
// preference changes it). Values outside 0 to 9 write with level 1.
int GetPngCompressionLevel();
void SetPngCompressionLevel(int level);
// The level really used for a stored value.
int EffectivePngCompressionLevel(int level);

class PngDecoder : public FormatDecoder {
public:
    PngDecoder() = default;
    ~PngDecoder() override;

    bool OnClose() override;
    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;

private:
    // Each of these calls libpng behind its own jump point and answers false
    // when the library failed (the message is in io_).
    bool ReadInfoFromLibrary();
    bool SetTransformationsInLibrary();
    bool PrepareRowsInLibrary();
    bool ReadImageFromLibrary();
    bool ReadRowFromLibrary(uint8_t* row);

    bool ReadSignature();
    // Everything after the signature; the caller frees the library on failure.
    bool ReadHeaderWithLibrary(int level);
    bool PrepareRows();
    bool FailFromLibrary();
    void DestroyLibrary();

    png_structp png_ = nullptr;
    png_infop pngInfo_ = nullptr;
    // Interlaced files only: the whole image and a pointer to each of its rows.
    ZeroedBuffer image_;
    std::vector<png_bytep> rowPointers_;
    PngIoState io_;
    bool libraryFailed_ = false;

    // What the library read from the header.
    png_uint_32 width_ = 0;
    png_uint_32 height_ = 0;
    int bitDepth_ = 0;
    int colorType_ = 0;
    int interlaceType_ = 0;
    PngReadLayout layout_;
    bool hasIcc_ = false;
    png_charp iccName_ = nullptr;
    int iccCompression_ = 0;
    png_bytep iccData_ = nullptr;
    png_uint_32 iccSize_ = 0;
    bool hasPhys_ = false;
    png_uint_32 xPixelsPerUnit_ = 0;
    png_uint_32 yPixelsPerUnit_ = 0;
    int physUnit_ = 0;
    size_t rowBytes_ = 0;
};

class PngEncoder : public FormatEncoder {
public:
    PngEncoder() = default;
    // A failed or unfinished encoder frees the library without writing more.
    ~PngEncoder() override;

    bool OnClose() override;
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool WriteHeader() override;
    bool WriteRow(const LineBuffer& line) override;

private:
    // Each calls libpng behind its own jump point; false when the library failed.
    bool WriteHeaderToLibrary();
    bool WriteRowToLibrary(const uint8_t* row);
    bool FinishInLibrary();

    bool FailFromLibrary();
    void DestroyLibrary();

    png_structp png_ = nullptr;
    png_infop pngInfo_ = nullptr;
    PngIoState io_;
    PngWriteLayout layout_;
    bool embedIcc_ = false;
    std::string iccName_;
    png_uint_32 xPixelsPerMetre_ = 0;
    png_uint_32 yPixelsPerMetre_ = 0;
    int compressionLevel_ = 1;
    uint64_t rowBytes_ = 0;
    bool finished_ = false;
};

class PngCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "PNG - Portable Network Graphics"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override { return "png;ping"; }
    uint32_t GetFileType() const override { return FourCharCode("PNGf"); }
};

std::unique_ptr<FormatCodec> CreatePngCodec();
