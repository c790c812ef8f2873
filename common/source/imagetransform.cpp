#include "common/source/imagetransform.h"

#include <algorithm>
#include <cmath>

#include "imagecodec/imageinfo.h"
#include "vex/vexstring.h"

namespace {

constexpr OrientationStep kOrientations[8] = {
    // a  b  dx  dy  ax  by
    {0, 0, 1, 0, 0, 1},    // as stored
    {0, 1, 0, -1, 1, 0},   // 90 degrees clockwise
    {1, 1, -1, 0, 0, -1},  // 180 degrees
    {1, 0, 0, 1, -1, 0},   // 270 degrees clockwise
    {1, 0, -1, 0, 0, 1},   // mirrored left to right
    {1, 1, 0, -1, -1, 0},  // mirrored, then 90 clockwise
    {0, 1, 1, 0, 0, -1},   // mirrored, then 180: upside down
    {0, 0, 0, 1, 1, 0},    // mirrored, then 270 clockwise
};

uint32_t RotateRight(uint32_t value, unsigned bits)
{
    return (value >> bits) | (value << (32 - bits));
}

// Rounds the way the crop has always been rounded (single precision, + 0.5,
// truncated), so stored documents keep their pixel crop.
int RoundCropEdge(uint32_t size, float fraction)
{
    const float value = static_cast<float>(size) * fraction + 0.5f;
    // A selection that is not a number, or far outside, is clamped later.
    if (!(value > -1e9f && value < 1e9f))
        return value > 0 ? 1000000000 : 0;
    return static_cast<int>(value);
}

}  // namespace

ImageTransform::ImageTransform() : cropSelection_(), pixelCrop_()
{
    Reset();
}

void ImageTransform::Reset()
{
    cropSelection_.x = 0.0f;
    cropSelection_.y = 0.0f;
    cropSelection_.width = 1.0f;
    cropSelection_.height = 1.0f;
    cropSelection_.valid = false;
    pixelCrop_ = vex::IntRect(0, 0, 0, 0);
    mirror_ = false;
    angle_ = 0.0f;
}

void ImageTransform::Init(const BasicImageInfo& info)
{
    Reset();
    sourceWidth_ = static_cast<uint32_t>(std::max(0, info.GetWidth()));
    sourceHeight_ = static_cast<uint32_t>(std::max(0, info.GetHeight()));
    pixelCrop_ = vex::IntRect(0, 0, static_cast<int>(sourceWidth_), static_cast<int>(sourceHeight_));
}

int ImageTransform::GetQuarterTurns() const
{
    return static_cast<int>(std::floor(angle_ / 90.0f + 0.5f)) & 3;
}

void ImageTransform::Rotate(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    angle_ = std::fmod(angle_ + degrees, 360.0f);
    angle_ = static_cast<float>(GetQuarterTurns() * 90);
}

void ImageTransform::SetCrop(const vex::FloatRect& relative)
{
    cropSelection_.SetRect(relative);
    int x = RoundCropEdge(sourceWidth_, relative.x);
    int y = RoundCropEdge(sourceHeight_, relative.y);
    int width = RoundCropEdge(sourceWidth_, relative.width);
    int height = RoundCropEdge(sourceHeight_, relative.height);
    // Rounding the origin and the size separately can reach one pixel past
    // the edge (301 x 0.5 gives 151 + 151), and a hostile or stale selection
    // can lie anywhere: keep the crop inside the image, at least one pixel.
    if (sourceWidth_ > 0) {
        const int w = static_cast<int>(sourceWidth_);
        x = std::clamp(x, 0, w - 1);
        width = std::clamp(width, 1, w - x);
    }
    if (sourceHeight_ > 0) {
        const int h = static_cast<int>(sourceHeight_);
        y = std::clamp(y, 0, h - 1);
        height = std::clamp(height, 1, h - y);
    }
    pixelCrop_ = vex::IntRect(x, y, width, height);
}

OrientedSize ImageTransform::GetOrientedSize() const
{
    const auto w = static_cast<uint32_t>(std::max(0, pixelCrop_.width));
    const auto h = static_cast<uint32_t>(std::max(0, pixelCrop_.height));
    if (GetQuarterTurns() & 1)
        return {h, w};
    return {w, h};
}

uint32_t ImageTransform::Hash() const
{
    const uint32_t h = RotateRight(vex::HashBytes(&angle_, sizeof angle_), 21);
    const uint8_t mirror = mirror_ ? 1 : 0;
    return RotateRight((h + 666) ^ vex::HashBytes(&mirror, 1), 21) + 666;
}

int ImageTransform::GetOrientationIndex() const
{
    return (mirror_ ? 4 : 0) + GetQuarterTurns();
}

const OrientationStep& ImageTransform::OrientationTable(int index)
{
    return kOrientations[index & 7];
}
