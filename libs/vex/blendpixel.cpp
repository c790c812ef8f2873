// Drawing into a VexImage: blending single pixels, lines and rectangles.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "vex/blendmodes.h"
#include "vex/pixelconvert.h"
#include "vex/veximage.h"

namespace vex {

namespace {

// Blend-mode bits plus source alpha. Any of these set means the drawn colour is combined with the
// pixel already there.
constexpr DrawFlags kBlendBits = kDrawBlendMask | kDrawSourceAlpha;
// The largest temporary block a blended rectangle is drawn through at once.
constexpr int64_t kMaxBlockPixels = 65536;

// The share, out of `full`, that a drawn pixel takes of the result: with
// kDrawSourceAlpha its alpha + 1 (alpha on the scale 0 .. full - 1), else
// all; then reduced by the drawing's transparency. Nothing when the pixel is
// not to be drawn at all (no alpha, or fully transparent).
std::optional<int64_t> SourceShare(int64_t full, uint64_t alpha, DrawFlags flags)
{
    int64_t s = full;
    if (flags & kDrawSourceAlpha) {
        if (alpha == 0)
            return std::nullopt;
        // Adding one maps the top alpha to the whole of `full`: 255 gives 256 on the 8-bit scale
        // and 65535 gives 65536 on the 16-bit one. Alpha 0 has already returned.
        s = static_cast<int64_t>(alpha) + 1;
    }
    const int t = TransparencyOf(flags);
    if (t != 0) {
        if (t >= 256)
            return std::nullopt;  // fully transparent (values above 256 included)
        // Example: full 256, alpha 255, transparency 64. s starts at 256, then (192 x 256) >> 8
        // gives 192.
        s = (256 - t) * s >> 8;
    }
    return s;
}

}  // namespace

void VexImage::BlendPixelARGB(int x, int y, uint32_t argb, DrawFlags flags)
{
    if (!MapInside(x, y, flags))
        return;
    // With no mode, alpha or transparency, the colour replaces the pixel without reading it.
    if ((flags & (kBlendBits | kDrawTransparencyMask)) == 0) {
        SetPixelARGB(x, y, argb);
        return;
    }
    // The top byte of the ARGB word is the source alpha.
    const std::optional<int64_t> share = SourceShare(256, argb >> 24, flags);
    if (!share)
        return;
    const int s = static_cast<int>(*share);
    const int d = 256 - s;
    const uint32_t under = GetPixelARGB(x, y);
    // The mode first combines the raw colours. The share then decides how much of that result
    // replaces the old pixel.
    const uint32_t blended = ApplyBlendMode(flags & kDrawBlendMask, argb, under);
    // s and d always add up to 256. With d = 0, MixARGB would give (blended x 256) >> 8, the same
    // colour, so the mix is skipped.
    SetPixelARGB(x, y, d == 0 ? blended : MixARGB(under, blended, d, s));
}

void VexImage::BlendPixel(int x, int y, uint32_t packed, DrawFlags flags)
{
    // Converts the format's packed value to ARGB and takes the 8-bit path.
    BlendPixelARGB(x, y, ConvertPackedToARGB(packed, format_), flags);
}

void VexImage::BlendPixel64(int x, int y, uint64_t value, DrawFlags flags)
{
    if (!MapInside(x, y, flags))
        return;
    if ((flags & (kBlendBits | kDrawTransparencyMask)) == 0) {
        SetPixel64(x, y, value);
        return;
    }
    const int bitsPerChannel = format_.GetBitsPerChannel();
    const int mode = flags & kDrawBlendMask;
    // Any mode other than copy, or a format that is not 16 bits per channel, is narrowed to 8-bit
    // BGRA or BGRX and drawn through BlendPixelARGB. Only copy mode at 16 bits keeps full
    // precision.
    if (bitsPerChannel != 16 || mode != kBlendCopy) {
        const PixelFormat narrow(format_.HasAlpha() ? kPixelBGRA8 : kPixelBGRX8);
        const auto argb = static_cast<uint32_t>(ConvertPixelValue(value, format_, narrow));
        // BlendPixelARGB checks the position again with these reduced flags.
        BlendPixelARGB(x, y, argb, flags & (kBlendBits | kDrawTransparencyMask));
        return;
    }
    // 16 bits per channel, mode 0: weights out of 65536.
    const uint64_t alpha =
        (flags & kDrawSourceAlpha) ? ConvertPixelValue(value, format_, PixelFormat(kPixelBGRA16)) >> 48 : 0;
    // Without kDrawSourceAlpha the alpha stays 0, which SourceShare ignores. Example: alpha 32767
    // gives s = 32768 and d = 32768, an even mix of old and new.
    const std::optional<int64_t> share = SourceShare(65536, alpha, flags);
    if (!share)
        return;
    const int64_t s = *share;
    const int64_t d = 65536 - s;
    const uint64_t under = GetPixel64(x, y);
    // Every 16-bit lane is mixed alike, alpha included: 8 bytes per pixel give four lanes, 6 give
    // three.
    const int lanes = format_.GetBytesPerPixel() / 2;
    uint64_t mixed = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const int shift = 16 * lane;
        const auto p = static_cast<int64_t>((under >> shift) & 0xFFFF);
        const auto v = static_cast<int64_t>((value >> shift) & 0xFFFF);
        // Since s + d = 65536, the result stays within 0 .. 65535. For example, p = 0, v = 65535
        // and s = 32768 give 32767.
        mixed |= static_cast<uint64_t>((p * d + v * s) >> 16) << shift;
    }
    // Formats up to 4 bytes take raw values through SetPixel.
    if (format_.GetBytesPerPixel() > 4)
        SetPixel64(x, y, mixed);
    else
        SetPixel(x, y, static_cast<uint32_t>(mixed));
}

void VexImage::DrawLine(int x0, int y0, int x1, int y1, uint32_t argb, DrawFlags flags)
{
    // Always draw toward larger y (toward larger x for a horizontal line).
    if (y0 > y1 || (y0 == y1 && x0 > x1)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // After the swap dy is never negative, so only dx needs an absolute value, and stepX carries
    // the x direction.
    const int64_t dx = std::llabs(int64_t{x1} - x0);
    const int64_t dy = int64_t{y1} - y0;
    const int stepX = x1 >= x0 ? 1 : -1;
    // Ties go to x: a 45-degree line steps along x and moves y on every step.
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy;
    const int64_t minor = xMajor ? dy : dx;
    // A zero-length line draws one plain pixel, which also keeps the division by major below from
    // dividing by zero.
    const bool smooth = (flags & kDrawAntialiased) != 0 && major > 0;
    // The line clips each pixel itself, so the wrap flag is not passed on.
    const DrawFlags pixelFlags = flags & ~kDrawWrap;
    // Starting the error at half the major length rounds the minor coordinate to the nearest pixel
    // instead of truncating it.
    int64_t error = major >> 1;
    int64_t x = x0, y = y0;
    const auto plot = [&](int64_t px, int64_t py, uint32_t colour) {
        // Points are tested in 64 bits, so lines whose end points lie far off the image cannot
        // overflow int.
        if (px >= 0 && py >= 0 && px < width_ && py < height_)
            BlendPixelARGB(static_cast<int>(px), static_cast<int>(py), colour, pixelFlags);
    };
    for (int64_t i = 0; i <= major; ++i) {
        if (smooth) {
            // Weight of the neighbour across the minor axis: how far the true
            // line has moved toward it, in 8.24.
            const int64_t f = (error << 24) / major;
            const uint32_t alpha = argb >> 24;
            const auto scaled = [&](int64_t weight) {
                // Only the alpha byte is scaled by the weight; the colour channels stay as given.
                return (argb & 0x00FFFFFF) | static_cast<uint32_t>((alpha * weight) >> 24) << 24;
            };
            plot(x, y, scaled((int64_t{1} << 24) - f));
            plot(xMajor ? x : x + stepX, xMajor ? y + 1 : y, scaled(f));
        } else {
            plot(x, y, argb);
        }
        if (xMajor)
            x += stepX;
        else
            ++y;
        error += minor;
        // major > 0 keeps a single-point line, where minor and error are both 0, from taking the
        // minor step.
        if (error >= major && major > 0) {
            error -= major;
            if (xMajor)
                ++y;
            else
                x += stepX;
        }
    }
}

void VexImage::DrawRect(int x, int y, int width, int height, uint32_t argb, DrawFlags flags)
{
    if (width <= 0 || height <= 0)
        return;
    if (flags & kDrawFilled) {
        FillRect(x, y, width, height, argb, flags);
        return;
    }
    // The outline as one-pixel filled rectangles, so no pixel is drawn twice.
    const DrawFlags edge = flags | kDrawFilled;
    // Example: a 3 x 3 outline at (0,0) draws the top row (0,0)-(2,0), the left column
    // (0,1)-(0,2), the bottom (1,2)-(2,2) and the right (2,1), eight pixels each drawn once.
    FillRect(x, y, width, 1, argb, edge);
    if (height > 1)
        FillRect(x, y + 1, 1, height - 1, argb, edge);
    // In a one-pixel-wide or one-pixel-high rectangle, the bottom and right edges would repeat
    // pixels already drawn.
    if (width >= 2 && height >= 2)
        FillRect(x + 1, y + height - 1, width - 1, 1, argb, edge);
    if (height >= 3 && width >= 2)
        FillRect(x + width - 1, y + 1, 1, height - 2, argb, edge);
}

void VexImage::DrawHorizontalLine(int x0, int x1, int y, uint32_t argb, DrawFlags flags)
{
    // The width is |x1 - x0| + 1, so both end points are included. kDrawFilled sends the line
    // straight to FillRect.
    DrawRect(std::min(x0, x1), y, std::abs(x1 - x0) + 1, 1, argb, flags | kDrawFilled);
}

void VexImage::DrawVerticalLine(int x, int y0, int y1, uint32_t argb, DrawFlags flags)
{
    DrawRect(x, std::min(y0, y1), 1, std::abs(y1 - y0) + 1, argb, flags | kDrawFilled);
}

void VexImage::FillRect(int x, int y, int width, int height, uint32_t argb, DrawFlags flags)
{
    if (!HasPixels())
        return;
    // Clip to the image.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    // Right and bottom are computed in 64 bits so that x + width cannot overflow. A rectangle
    // wholly outside the image leaves left >= right or top >= bottom and draws nothing.
    int64_t right = std::min<int64_t>(int64_t{x} + width, width_),
            bottom = std::min<int64_t>(int64_t{y} + height, height_);
    if (left >= right || top >= bottom)
        return;
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    const int cx = static_cast<int>(left), cy = static_cast<int>(top);

    if ((flags & kBlendBits) == 0) {
        const int bits = format_.GetBitsPerPixel();
        // Formats below 8 bits per pixel pack several pixels into a byte, so they are set one
        // pixel at a time.
        if (bits < 8) {
            const uint32_t packed = ConvertARGBToPacked(argb, format_);
            for (int row = cy; row < cy + h; ++row)
                for (int col = cx; col < cx + w; ++col)
                    SetPixel(col, row, packed);
            return;
        }
        // A value wider than 32 bits does not fit the packed form, so it is converted from BGRA8
        // into the format's 64-bit value.
        const uint64_t value = bits > 32 ? ConvertPixelValue(argb, PixelFormat(kPixelBGRA8), format_)
                                         : ConvertARGBToPacked(argb, format_);
        // Bytes before the first column. Example: a 24-bit format at cx 10 starts at byte 30.
        const size_t offset = static_cast<size_t>(cx) * static_cast<size_t>(bits / 8);
        for (int row = cy; row < cy + h; ++row) {
            uint8_t* p = GetRow(row) + offset;
            switch (bits) {
            case 8:
                std::fill(p, p + w, static_cast<uint8_t>(value));
                break;
            case 16:
                Fill16(p, static_cast<uint16_t>(value), static_cast<size_t>(w));
                break;
            case 24:
                Fill24(p, static_cast<uint32_t>(value), static_cast<size_t>(w));
                break;
            case 32:
                Fill32(p, static_cast<uint32_t>(value), static_cast<size_t>(w));
                break;
            case 48:
                // 48- and 64-bit values are handed over as a low 32-bit part and a high part.
                Fill48(p, static_cast<uint32_t>(value), static_cast<uint16_t>(value >> 32),
                       static_cast<size_t>(w));
                break;
            case 64:
                Fill64(p, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                       static_cast<size_t>(w));
                break;
            default:
                break;
            }
        }
        return;
    }
    // Blended: blit a block of the colour over the rectangle.
    const bool oneBlock = int64_t{w} * h <= kMaxBlockPixels;
    VexImage block(w, oneBlock ? h : 1, PixelFormat(kPixelBGRA8));
    if (!block.HasPixels())
        return;
    for (int row = 0; row < block.GetHeight(); ++row)
        Fill32(block.GetRow(row), argb, static_cast<size_t>(w));
    const IntRect all(0, 0, block.GetWidth(), block.GetHeight());
    if (oneBlock) {
        // BlitRect does the blending with the mode and source-alpha bits; the colour's alpha is in
        // every block pixel.
        block.BlitRect(all, *this, cx, cy, flags & kBlendBits);
        return;
    }
    for (int row = cy; row < cy + h; ++row)
        block.BlitRect(all, *this, cx, row, flags & kBlendBits);
}

}  // namespace vex
