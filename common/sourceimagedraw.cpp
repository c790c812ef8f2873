// Single pixels of the oriented image and drawing it into another image: the
// preview's quick drawing reads the source this way.
#include <algorithm>
#include <cstring>

#include "common/sourceimage.h"
#include "vex/pixelconvert.h"

namespace {

// The packed value of a pixel of up to 32 bits at p (bit offset for pixels
// of less than a byte from the column).
uint32_t PackedValue(const uint8_t* p, int bits, int32_t x)
{
    // The width of the pixel decides how many bytes are read from p and how they are assembled;
    // widths other than 1, 2, 4, 8, 16, 24 and 32 bits give 0.
    switch (bits) {
    case 1:
    case 2:
    case 4:
        // For pixels of less than a byte, (7 / bits) & x is the pixel's place within its byte,
        // lowest bits first: at 4 bits and x = 3 the place is 1, so the high nibble is shifted
        // down and masked with 0xF.
        return (p[0] >> (bits * ((7 / bits) & x))) & ((1u << bits) - 1);
    case 8:
        return p[0];
    case 16: {
        uint16_t v;
        // Copying into a local avoids an unaligned read; the two bytes are taken in host byte
        // order.
        std::memcpy(&v, p, 2);
        return v;
    }
    case 24:
        // Three bytes assembled lowest first, so p[0] lands in bits 0..7.
        return p[0] + (uint32_t{p[1]} << 8) + (uint32_t{p[2]} << 16);
    case 32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

uint64_t PackedValue64(const uint8_t* p, int bits, int32_t x)
{
    // The byte count rounds up: a 48-bit pixel is 6 bytes, read as three 16-bit words with the
    // first word lowest.
    const int bytes = (bits + 7) / 8;
    if (bytes == 6) {
        uint16_t w[3];
        std::memcpy(w, p, 6);
        return uint64_t{w[0]} | (uint64_t{w[1]} << 16) | (uint64_t{w[2]} << 32);
    }
    if (bytes == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // Pixels of 5 or 7 bytes have no reading here and give 0.
    if (bytes > 4)
        return 0;
    // Pixels of up to 4 bytes take the 32-bit path, which keeps the column for sub-byte offsets.
    return PackedValue(p, bits, x);
}

uint32_t ToARGB(const uint8_t* p, const vex::PixelFormat& format, int32_t x)
{
    const int bits = format.GetBitsPerPixel();
    // Formats wider than 32 bits are converted from their 64-bit value into the 8-bit BGRA layout
    // and narrowed to 32 bits; narrower ones go through the packed ARGB conversion.
    if (bits > 32) {
        return static_cast<uint32_t>(
            vex::ConvertPixelValue(PackedValue64(p, bits, x), format, vex::PixelFormat(vex::kPixelBGRA8)));
    }
    return vex::ConvertPackedToARGB(PackedValue(p, bits, x), format);
}

uint8_t Over(uint8_t target, uint8_t source, uint32_t alpha)
{
    // Divides by 256 with a shift rather than by 255, so a full-alpha source never reaches its own
    // value exactly: target 0, source 255, alpha 255 gives 65025 >> 8 = 254.
    return static_cast<uint8_t>((target * (255 - alpha) + source * alpha) >> 8);
}

// Rounds a position to 16.16 fixed point in 64 bits: wide sources do not fit 32.
int64_t ToFixed(float value)
{
    // Adding 0.5 then truncating rounds positive positions to the nearest 1/65536; negative ones
    // truncate toward zero.
    const double fixed = static_cast<double>(value) * 65536.0 + 0.5;
    // Far beyond any image (or not a number): keep the arithmetic defined.
    constexpr double kLimit = 1e15;
    // The negated range test is also true for NaN, and since NaN > 0 is false, NaN becomes
    // -kLimit.
    if (!(fixed > -kLimit && fixed < kLimit))
        return fixed > 0 ? static_cast<int64_t>(kLimit) : -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(fixed);
}

}  // namespace

void SourceImage::WrapCoords(int32_t& x, int32_t& y, vex::DrawFlags flags) const
{
    // Coordinates are made to lie inside the oriented image, either repeated or held at the edge,
    // so that GetPixelAddress is only asked for pixels that exist.
    const OrientedSize size = GetSize();
    const auto width = static_cast<int32_t>(size.width);
    const auto height = static_cast<int32_t>(size.height);
    // An empty image leaves the coordinates as they were.
    if (width <= 0 || height <= 0)
        return;
    if (flags & vex::kDrawWrap) {
        // The % operator keeps the sign of x, so -1 % 10 is -1 and the next step turns it into 9.
        x %= width;
        if (x < 0)
            x += width;
        y %= height;
        if (y < 0)
            y += height;
    } else {
        // Without wrapping, positions past an edge repeat the edge pixel.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
    }
}

uint32_t SourceImage::GetPixelValue(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    // The pixel is fetched after wrapping, and x is passed on as well so that sub-byte pixels find
    // their bits; a null address reads as 0.
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? PackedValue(p, displayFormat_.GetBitsPerPixel(), x) : 0;
}

uint64_t SourceImage::GetPixelValue64(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? PackedValue64(p, displayFormat_.GetBitsPerPixel(), x) : 0;
}

uint32_t SourceImage::GetPixelARGB(int32_t x, int32_t y, vex::DrawFlags flags)
{
    WrapCoords(x, y, flags);
    const uint8_t* p = GetPixelAddress(x, y, 1);
    return p ? ToARGB(p, displayFormat_, x) : 0;
}

uint32_t SourceImage::SampleBicubic(int64_t x, int64_t y, vex::DrawFlags flags)
{
    // x and y are 16.16 fixed point: the low 16 bits are the fraction between pixels, the rest the
    // pixel.
    const int64_t fx = x & 0xFFFF;
    const int64_t fy = y & 0xFFFF;
    const auto column = static_cast<int32_t>(x >> 16);
    const auto row = static_cast<int32_t>(y >> 16);
    int64_t sums[4] = {0, 0, 0, 0};
    // A 4 by 4 neighbourhood, from one pixel before the position to two after, in each direction.
    for (int j = -1; j <= 2; ++j) {
        // The weight is taken from the signed distance in 16.16 between tap j and the sample
        // position.
        const int64_t wy = vex::VexImage::ResampleWeight(static_cast<int>(j * 65536 - fy), flags);
        for (int i = -1; i <= 2; ++i) {
            const int64_t wx = vex::VexImage::ResampleWeight(static_cast<int>(i * 65536 - fx), flags);
            // The product of the two weights is shifted down 10 bits here and the sums 18 more at
            // the end, 28 bits in all.
            const int64_t weight = (wx * wy) >> 10;
            // Taps past the image edge are wrapped or clamped by GetPixelARGB according to flags.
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
    // A transparency above 255 draws nothing.
    if (vex::TransparencyOf(flags) > 255)
        return;
    // Source alpha is only blended when the display format has alpha and the flags ask for it.
    const bool blend = displayFormat_.HasAlpha() && (flags & vex::kDrawSourceAlpha);

    // Keep the region inside the oriented image (positions in 64 bits, so no
    // region or offset can overflow), then inside the target.
    const OrientedSize size = GetSize();
    int64_t sx = source.x, sy = source.y, width = source.width, height = source.height;
    int64_t tx = x, ty = y;
    // A negative source origin moves the target origin by the same amount: sx = -3 with x = 10
    // gives tx = 13, sx = 0 and three fewer columns.
    if (sx < 0) {
        tx -= sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        ty -= sy;
        height += sy;
        sy = 0;
    }
    width = std::min<int64_t>(width, static_cast<int64_t>(size.width) - sx);
    height = std::min<int64_t>(height, static_cast<int64_t>(size.height) - sy);
    if (width <= 0 || height <= 0)
        return;
    // A region wholly outside the target draws nothing.
    if (tx >= target.GetWidth() || ty >= target.GetHeight() || tx + width <= 0 || ty + height <= 0)
        return;
    // Clipping at the target's left edge skips the same number of source columns.
    if (tx < 0) {
        sx -= tx;
        width += tx;
        tx = 0;
    }
    if (ty < 0) {
        sy -= ty;
        height += ty;
        ty = 0;
    }
    width = std::min<int64_t>(width, target.GetWidth() - tx);
    height = std::min<int64_t>(height, target.GetHeight() - ty);
    if (width <= 0 || height <= 0)
        return;

    // After clipping to the target, the width fits in 32 bits.
    const auto w = static_cast<int32_t>(width);
    const int bits = displayFormat_.GetBitsPerPixel();
    const size_t bytes = static_cast<size_t>(bits) / 8;
    const vex::PixelFormat& targetFormat = target.GetFormat();
    // When the formats match apart from alpha and no transparency, blend mode or source alpha is
    // asked for, rows are copied byte for byte.
    const bool plainCopy = displayFormat_.MatchesIgnoringAlpha(targetFormat) && vex::TransparencyOf(flags) == 0 &&
                           (flags & vex::kDrawBlendMask) == 0 && !blend;
    // The 64-bit path is taken when either side has more than 32 bits per pixel, but only with no
    // flags at all; otherwise pixels go through 8-bit ARGB blending.
    const bool wide = bits > 32 || targetFormat.GetBitsPerPixel() > 32;
    // SetPixel64 takes values of targets up to 32 bits as 16-bit ARGB.
    const vex::PixelFormat wideTarget =
        targetFormat.GetBitsPerPixel() > 32 ? targetFormat : vex::PixelFormat(vex::kPixelBGRA16);

    for (int64_t row = 0; row < height; ++row) {
        // One fetch per row covers all w pixels; if a row cannot be had, drawing stops and the
        // rows after it stay as they were.
        const uint8_t* line = GetPixelAddress(static_cast<int32_t>(sx), static_cast<int32_t>(sy + row), w);
        if (line == nullptr)
            return;
        const auto targetY = static_cast<int32_t>(ty + row);
        if (plainCopy) {
            std::memcpy(target.GetRow(targetY) + static_cast<size_t>(tx) * bytes, line, static_cast<size_t>(w) * bytes);
        } else if (wide && flags == 0) {
            for (int32_t i = 0; i < w; ++i) {
                const uint64_t value =
                    PackedValue64(line + static_cast<size_t>(i) * bytes, bits, static_cast<int32_t>(sx) + i);
                target.SetPixel64(static_cast<int32_t>(tx) + i, targetY,
                                  vex::ConvertPixelValue(value, displayFormat_, wideTarget));
            }
        } else {
            for (int32_t i = 0; i < w; ++i) {
                const uint32_t argb = ToARGB(line + static_cast<size_t>(i) * bytes, displayFormat_,
                                             static_cast<int32_t>(sx) + i);
                target.BlendPixelARGB(static_cast<int32_t>(tx) + i, targetY, argb, flags);
            }
        }
    }
}

void SourceImage::DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int32_t x, int32_t y, int32_t w,
                             int32_t h, vex::DrawFlags flags)
{
    // A failed or cancelled decode draws nothing.
    if (!Load(GetDisplayFormat(target.GetFormat())) || !target.HasPixels())
        return;
    // Empty target sizes draw nothing.
    if ((flags & vex::kDrawTransparencyMask) > 0xFF000 || w <= 0 || h <= 0)
        return;
    // The right and bottom edges are summed in 64 bits so that x + w cannot overflow.
    if (x >= target.GetWidth() || y >= target.GetHeight() || static_cast<int64_t>(x) + w <= 0 ||
        static_cast<int64_t>(y) + h <= 0)
        return;
    const OrientedSize size = GetSize();
    if (size.width == 0 || size.height == 0)
        return;

    int64_t x0 = ToFixed(source.x);
    int64_t y0 = ToFixed(source.y);
    // The step per target pixel in 16.16 fixed point: a source width of 100.0 over w = 50 gives
    // 6553600 / 50 = 131072, two source pixels per target pixel. A negative extent counts as 0, so
    // every pixel samples the origin.
    const int64_t stepX = std::max<int64_t>(0, ToFixed(source.width)) / w;
    const int64_t stepY = std::max<int64_t>(0, ToFixed(source.height)) / h;
    int64_t width = w, height = h, tx = x, ty = y;
    if (tx < 0) {
        // Clipped target columns advance the source start: tx = -5 at a step of 131072 moves x0 on
        // by 655360, ten source pixels.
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
    const bool plainFlags = (flags & (vex::kDrawKernelMask | vex::kDrawBlendMask)) == 0 &&
                            vex::TransparencyOf(flags) == 0;
    const vex::PixelFormat& targetFormat = target.GetFormat();
    const bool plainCopy = plainFlags && !blend && displayFormat_.MatchesIgnoringAlpha(targetFormat);
    // A BGRA8 source with alpha is composited inline over RGB8 or BGR8 targets, without the
    // general per-pixel blend.
    const bool blendOver = plainFlags && blend && displayFormat_.IsId(vex::kPixelBGRA8) &&
                           (targetFormat.IsId(vex::kPixelRGB8) || targetFormat.IsId(vex::kPixelBGR8));
    const auto imageWidth = static_cast<int64_t>(size.width);
    const auto imageHeight = static_cast<int64_t>(size.height);

    if (plainCopy || blendOver) {
        // Nearest neighbour from one fetch of each source row; the span
        // fetched never reaches past the row.
        const size_t bytes = static_cast<size_t>(displayFormat_.GetBitsPerPixel()) / 8;
        const size_t targetBytes = static_cast<size_t>(targetFormat.GetBitsPerPixel()) / 8;
        // x0 may lie outside the image; the first column is clamped into it, and fraction keeps
        // the remaining offset in 16.16, negative when x0 lay before the image.
        const int64_t first = std::clamp<int64_t>(x0 >> 16, 0, imageWidth - 1);
        const int64_t fraction = x0 - (first << 16);
        // The number of columns the row covers: fraction 0, width 50 and a step of 131072 give (49
        // * 131072 >> 16) + 1 = 99.
        const int64_t wanted = ((fraction + (width - 1) * stepX) >> 16) + 1;
        // The span is kept between 1 and what is left of the row after first, so the fetch never
        // reads past the row's end.
        const int64_t count = std::clamp<int64_t>(wanted, 1, imageWidth - first);
        const bool rgbTarget = targetFormat.IsId(vex::kPixelRGB8);
        int64_t positionY = y0;
        for (int64_t row = 0; row < height; ++row, positionY += stepY) {
            const int64_t sourceY = std::clamp<int64_t>(positionY >> 16, 0, imageHeight - 1);
            const uint8_t* line = GetPixelAddress(static_cast<int32_t>(first), static_cast<int32_t>(sourceY),
                                                  static_cast<int32_t>(count));
            if (line == nullptr)
                return;
            uint8_t* out = target.GetRow(static_cast<int32_t>(ty + row)) + static_cast<size_t>(tx) * targetBytes;
            int64_t positionX = fraction;
            for (int64_t i = 0; i < width; ++i, positionX += stepX, out += targetBytes) {
                // Clamping the index keeps every sample inside the fetched span, including
                // negative positions.
                const int64_t index = std::clamp<int64_t>(positionX >> 16, 0, count - 1);
                const uint8_t* pixel = line + static_cast<size_t>(index) * bytes;
                if (plainCopy) {
                    std::memcpy(out, pixel, bytes);
                } else {
                    // Byte 3 of a BGRA8 pixel is its alpha.
                    const uint32_t alpha = pixel[3];
                    // An RGB8 target takes the source's byte 2 first and byte 0 last; a BGR8
                    // target keeps the order.
                    out[0] = Over(out[0], pixel[rgbTarget ? 2 : 0], alpha);
                    out[1] = Over(out[1], pixel[1], alpha);
                    out[2] = Over(out[2], pixel[rgbTarget ? 0 : 2], alpha);
                }
            }
        }
        return;
    }

    // Any kernel bit selects bicubic sampling; otherwise the nearest pixel is taken.
    const bool interpolate = (flags & vex::kDrawKernelMask) != 0;
    int64_t positionY = y0;
    for (int64_t row = 0; row < height; ++row, positionY += stepY) {
        const auto targetY = static_cast<int32_t>(ty + row);
        // The general path starts from x0 itself, since it fetches each pixel on its own rather
        // than from a row span.
        int64_t positionX = x0;
        for (int64_t i = 0; i < width; ++i, positionX += stepX) {
            uint32_t argb;
            if (interpolate) {
                argb = SampleBicubic(positionX, positionY, flags);
            } else {
                const auto px = static_cast<int32_t>(std::clamp<int64_t>(positionX >> 16, 0, imageWidth - 1));
                const auto py = static_cast<int32_t>(std::clamp<int64_t>(positionY >> 16, 0, imageHeight - 1));
                // With positions already clamped into the image, flag 0 only repeats that clamp;
                // the caller's flags still go to the blend below.
                argb = GetPixelARGB(px, py, 0);
            }
            target.BlendPixelARGB(static_cast<int32_t>(tx + i), targetY, argb, flags);
        }
    }
}
