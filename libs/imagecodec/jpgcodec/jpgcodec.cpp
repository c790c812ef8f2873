/*
 * Registers JPEG as a file format: the codec creates new JpgDecoder and JpgEncoder objects and
 * reports its description, extensions and file type. A process-wide quality setting, held in an
 * atomic, is read and written through two functions.
 */
#include "imagecodec/jpgcodec/jpgcodec.h"

#include <algorithm>
#include <atomic>

#include "imagecodec/jpgcodec/jpgdecoder.h"
#include "imagecodec/jpgcodec/jpgencoder.h"

namespace {
std::atomic<int> jpegQuality{100};
}

int GetJpegQuality()
{
    return jpegQuality.load(std::memory_order_relaxed);
}

void SetJpegQuality(int quality)
{
    // Clamped on store, so 0 becomes 1 and 150 becomes 100.
    jpegQuality.store(std::clamp(quality, 1, 100), std::memory_order_relaxed);
}

vex::string JpgCodec::GetDescription() const
{
    return vex::string("JPEG - JFIF Compliant");
}

std::unique_ptr<FormatDecoder> JpgCodec::CreateDecoder() const
{
    return std::make_unique<JpgDecoder>();
}

std::unique_ptr<FormatEncoder> JpgCodec::CreateEncoder() const
{
    return std::make_unique<JpgEncoder>();
}

vex::string JpgCodec::GetExtensions() const
{
    return vex::string("jpg;jpeg;jpe;jfif;jif");
}

uint32_t JpgCodec::GetFileType() const
{
    return FourCharCode("JPEG");
}

std::unique_ptr<FormatCodec> CreateJpgCodec()
{
    return std::make_unique<JpgCodec>();
}
