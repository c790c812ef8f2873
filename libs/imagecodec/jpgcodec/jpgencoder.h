#pragma once
// Writes baseline JPEG files from 8-bit grey, RGB or CMYK rows, with the
// resolution, the ICC profile and, once the file is complete, the metadata
// carried over from the source.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagecodec/formatencoder.h"
#include "imagecodec/jpgcodec/jpgdestination.h"
#include "imagecodec/jpgcodec/jpgerrors.h"
#include "imagecodec/jpgcodec/jpgstripwriter.h"

class JpgEncoder : public FormatEncoder {
public:
    JpgEncoder();
    // A failed encoder still holds its compressor: freed here, nothing more
    // is written.
    ~JpgEncoder() override;

    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool AllowsLargeImages() const override { return false; }
    // More than one thread codes a large image in strips, with the same bytes.
    void SetEncodeThreads(int threads) override { encodeThreads_ = threads; }
    // Strips of this many MCU rows whatever the image's size, once threads
    // are allowed (tests); 0 lets the encoder choose.
    void SetStripMcuRows(int rows) { stripMcuRows_ = rows; }
    // Whether the open encode codes in strips.
    bool CodesInStrips() const { return strips_ != nullptr; }
    // Metadata goes in by rewriting the finished file, which takes a good
    // part of the job.
    float FinishingShare() const override;
    bool WriteHeader() override;
    bool WriteRow(const LineBuffer& line) override;
    bool OnClose() override;

private:
    // The library parts, under the error jump.
    bool StartCompressor(const JpgCompressorSettings& settings, bool embedIcc);
    void StartStrips(const JpgCompressorSettings& settings);
    bool WriteScanline(const uint8_t* row, bool last);
    bool LibraryFailed();
    void DestroyCompressor();
    // Whether the complete file gets metadata (WriteMetadata writes some).
    bool GetsMetadata() const;
    // Puts the metadata into the finished file at outputPath_. False when the
    // file system failed; metadata the library cannot encode is left out
    // with a warning.
    bool WriteMetadata();

    std::string outputPath_;
    std::unique_ptr<jpeg_compress_struct> cinfo_;
    std::unique_ptr<JpgErrorManager> errors_;
    std::unique_ptr<JpgDestinationManager> destination_;
    std::vector<uint8_t> cmykRow_;
    int encodeThreads_ = 1;
    int stripMcuRows_ = 0;
    // Codes the rows when strips pay; declared last, so its threads stop
    // before anything they use goes.
    std::unique_ptr<JpgStripWriter> strips_;
};
