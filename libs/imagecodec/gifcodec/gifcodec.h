#pragma once
// GIF files, read without any library (there is no GIF writer).
//
// Every version is read. The first image of the file is decoded into memory
// when the header is read and handed out as 24-bit B, G, R rows through its
// colour table; later images are skipped. The image's place on the logical
// screen is ignored, and a transparent colour is recorded but not applied.
// GIF carries no resolution: decoded images get the default.
#include <cstdint>
#include <memory>

#include "imagecodec/formatcodec.h"
#include "imagecodec/gifcodec/gifframe.h"

class GifDecoder : public FormatDecoder {
public:
    ~GifDecoder() override;

    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;

    // What was read: the decoded frames and the values recorded on the way
    // (the transparent index and delay are kept although nothing applies them).
    const GifContext& GetContext() const { return context_; }

private:
    void ResetContext();

    GifContext context_;
};

class GifCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "GIF - Graphics Interchange Format"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override { return nullptr; }
    vex::string GetExtensions() const override { return "gif"; }
    uint32_t GetFileType() const override { return FourCharCode("GIFf"); }
};

std::unique_ptr<FormatCodec> CreateGifCodec();
