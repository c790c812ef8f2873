#pragma once
// TIFF files through libtiff.
//
// Reading: grey (1, 4, 8, 16 and 32 bits), grey with alpha, RGB and RGBA (8,
// 16, 24 and 32 bits per sample), CMYK and CIELab (8 and 16 bits), in strips
// or tiles, contiguous or in separate planes. Layouts of 8 bits that have no
// direct mapping (palettes, YCbCr, ...) go through libtiff's RGBA
// reader. The resolution, the ICC profile, the Photoshop image resources, the
// alpha kind and the Exif/IPTC/XMP metadata come along.
// Writing: grey, RGB, RGBA, CMYK and CIELab of 8 and 16 bits per channel in
// strips, with the options below, the ICC profile, the image resources (their
// resolution brought up to date) and the metadata.
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/tifcodec/tiffclient.h"
#include "imagecodec/tifcodec/tifflayout.h"
#include "imagecodec/tifcodec/tiffrowreader.h"
#include "imagecodec/zeroedbuffer.h"

// Writer options. Only a preference panel would change them; the built-in
// values give big-endian files without compression.
enum TiffCompressionOption : int {
    TiffCompressionNone = -1,
    TiffCompressionLzw = 1,
    TiffCompressionDeflate = 2,
    TiffCompressionJpeg = 3,
};
int GetTiffCompression();
void SetTiffCompression(int option);
int GetTiffJpegQuality();
void SetTiffJpegQuality(int quality);
// 'b' big-endian, 'l' little-endian, anything else the host's order.
char GetTiffByteOrder();
void SetTiffByteOrder(char order);

class TifDecoder : public FormatDecoder {
public:
    TifDecoder();
    ~TifDecoder() override;

    bool OnClose() override;
    bool CanReadRowsInAnyOrder() const override;
    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;

    // Whether the image is read whole through libtiff's RGBA reader rather
    // than row by row (known after a header read at level 1 or more).
    bool ReadsThroughRgbaRaster() const { return route_ == Route::Rgba; }

private:
    enum class Route { None, Direct, Rgba };

    void Reset();
    bool CheckSignature();
    void ReadResolution(double& x, double& y);
    bool ChooseLayout();
    bool CheckUncompressedSize();
    bool PrepareRgba();
    bool PrepareDirect();
    void CopyRow(const uint8_t* source, LineBuffer& line) const;
    // After a failed libtiff call: that the end of the file is missing when
    // it is, else a report of our own unless libtiff gave one.
    bool FailAfterLibrary(const char* message);
    // The file ends before its directory or its strips do.
    bool EndsEarly() const;

    TiffClient client_;
    TiffHandle handle_;
    std::vector<TiffHandle> planeHandles_;  // separate planes 1.. read in strips
    ZeroedBuffer raster_;                   // RGBA route: the whole image
    TiffRowReader rows_;
    Route route_ = Route::None;
    vex::PixelFormat format_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint16_t photometric_ = 0;
    uint16_t compression_ = 1;
    uint16_t sampleFormat_ = 1;
    uint16_t planarConfig_ = 1;
    uint16_t bitsPerSample_ = 1;
    uint16_t samplesPerPixel_ = 1;
    int extraSamples_ = 0;
    int copySamples_ = 0;         // samples the copy takes from each pixel
    bool floatGrey_ = false;      // 32-bit floating-point grey, scaled to 16 bits
    int planes_ = 1;              // separate planes read (1 for contiguous rows)
    int rowStride_ = 0;           // samples per pixel in the assembled row
    int alphaKindFromFile_ = -1;  // the first ExtraSamples value, -1 when none
    bool bigEndian_ = false;
};

class TifEncoder : public FormatEncoder {
public:
    TifEncoder();
    // A failed encoder frees libtiff's state without writing anything more.
    ~TifEncoder() override;

    bool OnClose() override;
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool WriteHeader() override;
    bool WriteRow(const LineBuffer& line) override;

    // Whether a format may be written with JPEG compression (it has no alpha).
    static bool SupportsJpegCompression(vex::PixelFormat format);

private:
    bool SetTags();
    uint16_t ExtraSampleValue() const;
    void SetExtraSamples();
    void RestoreExtraSamples();
    void ReleaseWithoutWriting();
    bool FailWriting();

    TiffClient client_;
    TIFF* handle_ = nullptr;
    std::vector<uint8_t> row_;
};

class TifCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "TIFF - Tagged Image File Format"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override { return "tif;tiff"; }
    uint32_t GetFileType() const override { return FourCharCode("TIFF"); }
};

// Installs libtiff's process-wide warning and error handlers, then makes the codec.
std::unique_ptr<FormatCodec> CreateTifCodec();
