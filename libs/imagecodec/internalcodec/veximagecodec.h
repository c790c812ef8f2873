#pragma once
// The codec of an image in memory: it lets the resize job drive an in-memory
// target through the ordinary encoder frame. The job places the rows itself,
// so the encoder accepts the description and the rows and writes nothing; the
// decoder recognises no file. Registered last and marked internal.
#include <memory>

#include "imagecodec/formatcodec.h"

class VexImageDecoder : public FormatDecoder {
public:
    bool ReadHeader(int level) override;
    bool BeginRead() override { return true; }
    bool ReadRow(int32_t y, LineBuffer& line) override;
};

class VexImageEncoder : public FormatEncoder {
public:
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override;
    const vex::PixelFormat* SupportedFormats() const override;
    bool WriteHeader() override { return true; }
    bool WriteRow(const LineBuffer& line) override;
};

class VexImageCodec : public FormatCodec {
public:
    bool IsInternal() const override { return true; }
    vex::string GetDescription() const override { return "VexImage"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override { return "veximage"; }
    uint32_t GetFileType() const override { return FourCharCode("VEXI"); }
};

std::unique_ptr<FormatCodec> CreateVexImageCodec();
