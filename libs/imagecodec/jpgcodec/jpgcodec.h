#pragma once
// The JPEG file format: "JPEG - JFIF Compliant".
#include <memory>

#include "imagecodec/formatcodec.h"

class JpgCodec : public FormatCodec {
public:
    vex::string GetDescription() const override;
    std::unique_ptr<FormatDecoder> CreateDecoder() const override;
    std::unique_ptr<FormatEncoder> CreateEncoder() const override;
    vex::string GetExtensions() const override;
    uint32_t GetFileType() const override;
};

std::unique_ptr<FormatCodec> CreateJpgCodec();

// The quality every JPEG is written with, 1 to 100; 100 unless a preference
// says otherwise. Values outside the range are clamped.
int GetJpegQuality();
void SetJpegQuality(int quality);
