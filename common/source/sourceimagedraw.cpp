// Single pixels of the oriented image and drawing it into another image: the
// preview's quick drawing reads the source this way.
#include <algorithm>
#include <cstring>

#include "common/source/sourceimage.h"
#include "vex/pixelconvert.h"

namespace {

// A view of pixels fetched from the line cache, so that single pixels are
// read by the image library's own accessors (no copy is made).
vex::VexImage ViewOf(const uint8_t* pixels, int32_t count, const vex::PixelFormat& format)
{
    // The view is one row of count pixels laid over the fetched bytes, so nothing is copied. The
    // callers here only read through it, and the constructor takes a non-const pointer, which is
    // why the cast is there.
    return vex::VexImage(const_cast<uint8_t*>(pixels), count, 1, format);
}

// Cuts the part of a span before 0 off both the span and its partner
// position: a region starting left of (or above) an edge.
void CutLeading(int64_t& start, int64_t& partner, int64_t& length)
{
    // Example: start -3, partner 10, length 8 becomes start 0, partner 13, length 5. The three
    // pixels left of the edge are dropped, and the partner moves past them too.
    if (start < 0) {
        partner -= start;
        length += start;
        start = 0;
    }
}

// Mixes source over target with weights 255 - alpha and alpha, dividing by 256 through the shift.
// Example: target 100, source 200, alpha 128 gives (12700 + 25600) >> 8 = 149.
uint8_t Over(uint8_t target, uint8_t source, uint32_t alpha)
{
    return static_cast<uint8_t>((target * (255 - alpha) + source * alpha) >> 8);
}

// Rounds a position to 16.16 fixed point in 64 bits: wide sources do not fit 32.
int64_t ToFixed(float value)
{
    // Adding 0.5 before truncating rounds positive positions to the nearest unit. Example: 1.5
    // becomes 98304.5, which truncates to 98304, that is 1.5 in 16.16.
    const double fixed = static_cast<double>(value) * 65536.0 + 0.5;
    // Far beyond any image (or not a number): keep the arithmetic defined.
    constexpr double kLimit = 1e15;
    // A NaN fails both comparisons, so it lands here. Because NaN > 0 is also false, it becomes
    // -kLimit.
    if (!(fixed > -kLimit && fixed < kLimit))
        return fixed > 0 ? static_cast<int64_t>(kLimit) : -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(fixed);
}

}  // namespace

// Without a file the size is 0 x 0, and the coordinates are left untouched. Callers then get null
// from GetPixelAddress and read 0.
void SourceImage::WrapCoords(int32_t& x, int32_t& y, vex::DrawFlags flags) const
{
    const OrientedSize size = GetSize();
    const auto width = static_cast<int32_t>(size.width);
    const auto height = static_cast<int32_t>(size.height);
    if (width <= 0 || height <= 0)
        return;
    // Wrap example: x = -3 with width 10 gives -3 % 10 = -3, then 7. Clamp example: x = 12 gives
    // 9.
    if (flags & vex::kDrawWrap) {
        x %= width;
        if (x < 0)
            x += width;
        y %= height;
        if (y < 0)
            y += height;
    } else {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
    }
}

uint32_t SourceImage::GetPixelValue(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    // Each single-pixel read fetches one pixel through the line cache. A null address, for example
    // with no lines or an empty image, reads as 0.
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? ViewOf(p, 1, displayFormat_).GetPixel(0, 0) : 0;
}

uint64_t SourceImage::GetPixelValue64(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? ViewOf(p, 1, displayFormat_).GetPixel64(0, 0) : 0;
}

uint32_t SourceImage::GetPixelARGB(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? ViewOf(p, 1, displayFormat_).GetPixelARGB(0, 0) : 0;
}

uint32_t SourceImage::SampleBicubic(int64_t x, int64_t y, vex::DrawFlags flags)
{
    // The low 16 bits are the fraction inside the pixel, 0..65535. The shifts below give the
    // integer column and row.
    const int64_t fx = x & 0xFFFF;
    const int64_t fy = y & 0xFFFF;
    // Far outside positions clamp or wrap like any other; the neighbours
    // -1..2 must not overflow on the way.
    const auto column = static_cast<int32_t>(std::clamp<int64_t>(x >> 16, INT32_MIN + 1, INT32_MAX - 2));
    const auto row = static_cast<int32_t>(std::clamp<int64_t>(y >> 16, INT32_MIN + 1, INT32_MAX - 2));
    int64_t sums[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 2; ++j) {
        // The argument is the distance from the sample to tap j in 16.16. Example: fy = 0x8000
        // gives distances -1.5, -0.5, 0.5 and 1.5 for j = -1..2.
        const int64_t wy = vex::VexImage::ResampleWeight(static_cast<int>(j * 65536 - fy), flags);
        for (int i = -1; i <= 2; ++i) {
            const int64_t wx = vex::VexImage::ResampleWeight(static_cast<int>(i * 65536 - fx), flags);
            // This shift of 10 and the shift of 18 below together remove 28 bits between the
            // product of two weights and a channel value.
            const int64_t weight = (wx * wy) >> 10;
            const uint32_t argb = GetPixelARGB(column + i, row + j, flags);
            for (int c = 0; c < 4; ++c)
                sums[c] += weight * static_cast<int64_t>((argb >> (8 * c)) & 0xFF);
        }
    }
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c)
        result |= static_cast<uint32_t>(std::clamp<int64_t>(sums[c] >> 18, 0, 255)) << (8 * c);
    return result;
}

void SourceImage::Draw(const vex::IntRect& source, vex::VexImage& target, int32_t x, int32_t y,
                       vex::DrawFlags flags)
{
    // A failed or cancelled decode draws nothing.
    if (!Load(GetDisplayFormat(target.GetFormat())) || !target.HasPixels())
        return;
    // A transparency above 255 draws nothing at all.
    if (vex::TransparencyOf(flags) > 255)
        return;
    // Source alpha is blended only when the display format carries alpha and the caller asks for
    // it.
    const bool blend = displayFormat_.HasAlpha() && (flags & vex::kDrawSourceAlpha);

    // Keep the region inside the oriented image (positions in 64 bits, so no
    // region or offset can overflow), then inside the target.
    const OrientedSize size = GetSize();
    int64_t sx = source.x, sy = source.y, width = source.width, height = source.height;
    int64_t tx = x, ty = y;
    // Trim against the image's top-left corner first, moving the target position along, then
    // against its right and bottom edges.
    CutLeading(sx, tx, width);
    CutLeading(sy, ty, height);
    width = std::min<int64_t>(width, static_cast<int64_t>(size.width) - sx);
    height = std::min<int64_t>(height, static_cast<int64_t>(size.height) - sy);
    if (width <= 0 || height <= 0)
        return;
    // A region that misses the target entirely ends here, before any rows are fetched.
    if (tx >= target.GetWidth() || ty >= target.GetHeight() || tx + width <= 0 || ty + height <= 0)
        return;
    // Now trim against the target's left and top edges, moving the source position along by the
    // same amount.
    CutLeading(tx, sx, width);
    CutLeading(ty, sy, height);
    width = std::min<int64_t>(width, target.GetWidth() - tx);
    height = std::min<int64_t>(height, target.GetHeight() - ty);
    if (width <= 0 || height <= 0)
        return;

    const auto w = static_cast<int32_t>(width);
    const int bits = displayFormat_.GetBitsPerPixel();
    const size_t bytes = static_cast<size_t>(bits) / 8;
    const vex::PixelFormat& targetFormat = target.GetFormat();
    // The row can be copied byte for byte only when the formats match ignoring alpha and no
    // transparency, blend mode or alpha blending is asked for.
    const bool plainCopy = displayFormat_.MatchesIgnoringAlpha(targetFormat) &&
                           vex::TransparencyOf(flags) == 0 && (flags & vex::kDrawBlendMask) == 0 && !blend;
    // With no flags, pixels wider than 32 bits keep their precision through the 64-bit path. Any
    // flag sends every pixel through the 8-bit ARGB blend.
    const bool wide = bits > 32 || targetFormat.GetBitsPerPixel() > 32;
    // SetPixel64 takes values of targets up to 32 bits as 16-bit ARGB.
    const vex::PixelFormat wideTarget =
        targetFormat.GetBitsPerPixel() > 32 ? targetFormat : vex::PixelFormat(vex::kPixelBGRA16);

    for (int64_t row = 0; row < height; ++row) {
        // One fetch covers the whole clipped span of the row. If it fails, the remaining rows are
        // skipped and the rows already drawn stay.
        const uint8_t* line = GetPixelAddress(static_cast<int32_t>(sx), static_cast<int32_t>(sy + row), w);
        if (line == nullptr)
            return;
        const auto targetY = static_cast<int32_t>(ty + row);
        if (plainCopy) {
            std::memcpy(target.GetRow(targetY) + static_cast<size_t>(tx) * bytes, line,
                        static_cast<size_t>(w) * bytes);
            continue;
        }
        const vex::VexImage pixels = ViewOf(line, w, displayFormat_);
        for (int32_t i = 0; i < w; ++i) {
            const auto targetX = static_cast<int32_t>(tx) + i;
            if (wide && flags == 0)
                target.SetPixel64(
                    targetX, targetY,
                    vex::ConvertPixelValue(pixels.GetPixel64(i, 0), displayFormat_, wideTarget));
            else
                target.BlendPixelARGB(targetX, targetY, pixels.GetPixelARGB(i, 0), flags);
        }
    }
}

void SourceImage::DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int32_t x, int32_t y,
                             int32_t w, int32_t h, vex::DrawFlags flags)
{
    // A failed or cancelled decode draws nothing.
    if (!Load(GetDisplayFormat(target.GetFormat())) || !target.HasPixels())
        return;
    // An empty target rectangle also draws nothing.
    if ((flags & vex::kDrawTransparencyMask) > 0xFF000 || w <= 0 || h <= 0)
        return;
    if (x >= target.GetWidth() || y >= target.GetHeight() || static_cast<int64_t>(x) + w <= 0 ||
        static_cast<int64_t>(y) + h <= 0)
        return;
    const OrientedSize size = GetSize();
    if (size.width == 0 || size.height == 0)
        return;

    int64_t x0 = ToFixed(source.x);
    int64_t y0 = ToFixed(source.y);
    // This is the source advance per target pixel in 16.16. Example: width 100 into w = 50 gives
    // 6553600 / 50 = 131072, two source pixels. A negative width gives a step of 0.
    const int64_t stepX = std::max<int64_t>(0, ToFixed(source.width)) / w;
    const int64_t stepY = std::max<int64_t>(0, ToFixed(source.height)) / h;
    int64_t width = w, height = h, tx = x, ty = y;
    // Skipping target columns left of 0 advances the source by the same number of steps. Example:
    // tx = -5 with a step of 131072 moves x0 on by 10 source pixels.
    if (tx < 0) {
        x0 += -tx * stepX;
        width += tx;
        tx = 0;
    }
    if (ty < 0) {
        y0 += -ty * stepY;
        height += ty;
        ty = 0;
    }
    width = std::min<int64_t>(width, target.GetWidth() - tx);
    height = std::min<int64_t>(height, target.GetHeight() - ty);
    if (width < 1 || height < 1)
        return;

    const bool blend = displayFormat_.HasAlpha() && (flags & vex::kDrawSourceAlpha);
    const bool plainFlags =
        (flags & (vex::kDrawKernelMask | vex::kDrawBlendMask)) == 0 && vex::TransparencyOf(flags) == 0;
    const vex::PixelFormat& targetFormat = target.GetFormat();
    const bool plainCopy = plainFlags && !blend && displayFormat_.MatchesIgnoringAlpha(targetFormat);
    // The fast alpha path covers only B, G, R, A source pixels blended over 24-bit RGB or BGR
    // targets with no kernel or transparency.
    const bool blendOver = plainFlags && blend && displayFormat_.IsId(vex::kPixelBGRA8) &&
                           (targetFormat.IsId(vex::kPixelRGB8) || targetFormat.IsId(vex::kPixelBGR8));
    const auto imageWidth = static_cast<int64_t>(size.width);
    const auto imageHeight = static_cast<int64_t>(size.height);

    if (plainCopy || blendOver) {
        // Nearest neighbour from one fetch of each source row; the span
        // fetched never reaches past the row.
        const size_t bytes = static_cast<size_t>(displayFormat_.GetBitsPerPixel()) / 8;
        const size_t targetBytes = static_cast<size_t>(targetFormat.GetBitsPerPixel()) / 8;
        const int64_t first = std::clamp<int64_t>(x0 >> 16, 0, imageWidth - 1);
        // Positions are measured from the first fetched column. If x0 is negative, first clamps to
        // 0 and the fraction is negative; the index clamp below catches that.
        const int64_t fraction = x0 - (first << 16);
        // This counts the source columns the row's samples touch. Example: fraction 0x8000, width
        // 50, step 131072 gives (32768 + 49 * 131072) >> 16 = 98, plus one is 99.
        const int64_t wanted = ((fraction + (width - 1) * stepX) >> 16) + 1;
        const int64_t count = std::clamp<int64_t>(wanted, 1, imageWidth - first);
        const bool rgbTarget = targetFormat.IsId(vex::kPixelRGB8);
        int64_t positionY = y0;
        for (int64_t row = 0; row < height; ++row, positionY += stepY) {
            const int64_t sourceY = std::clamp<int64_t>(positionY >> 16, 0, imageHeight - 1);
            const uint8_t* line = GetPixelAddress(static_cast<int32_t>(first), static_cast<int32_t>(sourceY),
                                                  static_cast<int32_t>(count));
            if (line == nullptr)
                return;
            uint8_t* out =
                target.GetRow(static_cast<int32_t>(ty + row)) + static_cast<size_t>(tx) * targetBytes;
            int64_t positionX = fraction;
            for (int64_t i = 0; i < width; ++i, positionX += stepX, out += targetBytes) {
                // The clamp keeps every sample inside the span that was fetched.
                const int64_t index = std::clamp<int64_t>(positionX >> 16, 0, count - 1);
                const uint8_t* pixel = line + static_cast<size_t>(index) * bytes;
                if (plainCopy) {
                    std::memcpy(out, pixel, bytes);
                } else {
                    // Byte 3 of a B, G, R, A pixel is its alpha. For an RGB target, red and blue
                    // are swapped while blending.
                    const uint32_t alpha = pixel[3];
                    out[0] = Over(out[0], pixel[rgbTarget ? 2 : 0], alpha);
                    out[1] = Over(out[1], pixel[1], alpha);
                    out[2] = Over(out[2], pixel[rgbTarget ? 0 : 2], alpha);
                }
            }
        }
        return;
    }

    // Any kernel bit selects bicubic sampling at the exact 16.16 position. Otherwise the nearest
    // pixel is taken with clamped coordinates.
    const bool interpolate = (flags & vex::kDrawKernelMask) != 0;
    int64_t positionY = y0;
    for (int64_t row = 0; row < height; ++row, positionY += stepY) {
        const auto targetY = static_cast<int32_t>(ty + row);
        int64_t positionX = x0;
        for (int64_t i = 0; i < width; ++i, positionX += stepX) {
            uint32_t argb;
            if (interpolate) {
                argb = SampleBicubic(positionX, positionY, flags);
            } else {
                const auto px = static_cast<int32_t>(std::clamp<int64_t>(positionX >> 16, 0, imageWidth - 1));
                const auto py =
                    static_cast<int32_t>(std::clamp<int64_t>(positionY >> 16, 0, imageHeight - 1));
                // Flags of 0 make WrapCoords clamp, and the coordinates are already inside the
                // image.
                argb = GetPixelARGB(px, py, 0);
            }
            // Transparency, blend mode and source alpha are all left to the target's
            // BlendPixelARGB through the flags.
            target.BlendPixelARGB(static_cast<int32_t>(tx + i), targetY, argb, flags);
        }
    }
}
