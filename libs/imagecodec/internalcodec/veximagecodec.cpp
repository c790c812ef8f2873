#include "imagecodec/internalcodec/veximagecodec.h"

#include <iterator>

namespace {

// The layouts an in-memory target takes: 24-bit in either byte order, 32-bit
// without and with alpha.
const vex::PixelFormat kVexImageFormats[] = {
    vex::PixelFormat(vex::kPixelRGB8),
    vex::PixelFormat(vex::kPixelBGR8),
    vex::PixelFormat(vex::kPixelBGRX8),
    vex::PixelFormat(vex::kPixelBGRA8),
};

}  // namespace

bool VexImageDecoder::ReadHeader(int /*level*/)
{
    // No file is ever an in-memory image.
    return false;
}

bool VexImageDecoder::ReadRow(int32_t /*y*/, LineBuffer& /*line*/)
{
    return true;
}

int VexImageEncoder::SupportedFormatCount() const
{
    return static_cast<int>(std::size(kVexImageFormats));
}

const vex::PixelFormat* VexImageEncoder::SupportedFormats() const
{
    return kVexImageFormats;
}

bool VexImageEncoder::WriteRow(const LineBuffer& /*line*/)
{
    return true;
}

std::unique_ptr<FormatDecoder> VexImageCodec::CreateDecoder() const
{
    return std::make_unique<VexImageDecoder>();
}

std::unique_ptr<FormatEncoder> VexImageCodec::CreateEncoder() const
{
    return std::make_unique<VexImageEncoder>();
}

std::unique_ptr<FormatCodec> CreateVexImageCodec()
{
    return std::make_unique<VexImageCodec>();
}
