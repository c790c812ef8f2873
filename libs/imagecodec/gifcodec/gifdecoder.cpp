#include <cstring>

#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/gifcodec/gifreader.h"
#include "imagecodec/resolution.h"

namespace {

// Whatever else went wrong, the reader has only this message for it.
constexpr const char* kGifError = "Unknown error";

}  // namespace

GifDecoder::~GifDecoder()
{
    GifFreeFrames(context_);
}

void GifDecoder::ResetContext()
{
    GifFreeFrames(context_);
    context_ = GifContext();
    context_.reader = std::make_unique<ChunkReader>(GetFile());
}

bool GifDecoder::ReadHeader(int level)
{
    if (level == HeaderLevelIdentify)
        return GifTestSignature(GetFile());
    if (GetFile() == nullptr)
        return Fail(kGifError);

    ResetContext();
    const GifResult result = GifReadImage(context_);
    // The reader may have read ahead in its buffer; nothing needs the file after this.
    context_.reader.reset();
    const GifFrame* frame = context_.GetCurrentFrame();
    if (result == GifResult::EndMissing)
        return Fail(ReportEndOfFileMissing);
    // Image data that stops short of the picture in a file that goes on.
    if (result == GifResult::DataEndsEarly)
        return Fail(ReportFileDamaged);
    if (result != GifResult::Ok || frame == nullptr)
        return Fail(kGifError);
    SetInfo(frame->width, frame->height, vex::kPixelBGR8, DefaultResolution, DefaultResolution);
    return true;
}

bool GifDecoder::ReadRow(int32_t y, LineBuffer& line)
{
    const GifFrame* frame = context_.GetCurrentFrame();
    if (frame == nullptr || !context_.decoded || !line.GetFormat().IsId(vex::kPixelBGR8) ||
        line.GetWidth() != frame->width || line.GetData() == nullptr || y < 0 || y >= frame->height)
        return false;
    const size_t width = static_cast<size_t>(frame->width);
    const uint8_t* indices = frame->pixels.GetData() + static_cast<size_t>(y) * width;
    const uint8_t* table = frame->colorTable.data();
    uint8_t* out = line.GetData();
    for (size_t x = 0; x < width; ++x, out += 3) {
        const uint8_t* rgb = table + 3 * size_t{indices[x]};
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
    }
    return true;
}

std::unique_ptr<FormatDecoder> GifCodec::CreateDecoder() const
{
    return std::make_unique<GifDecoder>();
}

std::unique_ptr<FormatCodec> CreateGifCodec()
{
    return std::make_unique<GifCodec>();
}
