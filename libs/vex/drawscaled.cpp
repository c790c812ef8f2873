// Drawing one VexImage into another: unscaled copies with blending, enlarging
// with an interpolation kernel and reducing by area averaging.
#include "vex/drawscaled.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vex/blendmodes.h"
#include "vex/pixelconvert.h"
#include "vex/veximage.h"

namespace vex {

namespace {

// Clamps v into 0..limit-1 for use as a pixel index, so -3 gives 0 and limit+5 gives limit-1;
// callers pass an image width or height as limit.
int ClampToInt(int64_t v, int limit)
{
    if (v < 0)
        return 0;
    return v >= limit ? limit - 1 : static_cast<int>(v);
}

// Reads four bytes through memcpy, so the pointer needs no alignment; the word takes the host byte
// order.
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Adds the three low bytes of d and s channel by channel, each capped at 255, so 200 + 100 gives
// 255 instead of carrying into the next channel.
uint32_t AddSaturated(uint32_t d, uint32_t s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, ArgbChannel(d, shift) + ArgbChannel(s, shift)) << shift;
    return out;  // alpha byte 0
}

// The blends of a 32-bit copy between matching layouts, keyed by the blend
// mode (0 or 1) plus 0x10 when the source alpha is used. t is the
// transparency, 0..255. Returns the new destination pixel.
uint32_t BlendKeyed32(uint32_t s, uint32_t d, int key, int t)
{
    // a is the source alpha byte; callers pass t = 0..255 only, since larger transparencies return
    // before reaching here.
    const uint32_t a = s >> 24;
    // Transparent path: u = 256 - t is the weight left for the source, 1..255 here.
    if (t != 0) {
        const uint32_t u = static_cast<uint32_t>(256 - t);
        switch (key) {
        case 0:
            // Copy with transparency: MixARGB receives d and s with weights t and u, which sum to
            // 256.
            return MixARGB(d, s, t, static_cast<int>(u));
        // Additive with transparency: each colour channel of s is scaled by u/256 first, so
        // channel 200 at t = 128 adds 100.
        case 1: {
            uint32_t scaled = 0;
            for (int shift = 0; shift < 24; shift += 8)
                scaled |= ((ArgbChannel(s, shift) * u) >> 8) << shift;
            return AddSaturated(d, scaled);
        }
        case 16: {
            // w is the product of the source alpha and the source weight u.
            const uint32_t w = a * u;
            // Below 256 the share rounds to nothing, e.g. a = 1 and u = 255 give 255, so the
            // destination stays as it is.
            if (w <= 255)
                return d;
            // aa lies in 1..255: a = 255 and t = 128 give 32640 >> 8 = 127, plus 1 = 128. The
            // result keeps the destination alpha byte.
            const int aa = static_cast<int>((w >> 8) + 1);
            return (MixARGB(d, s, 256 - aa, aa) & 0x00FFFFFF) | (d & 0xFF000000);
        }
        default: {  // 17
            // Additive with alpha and transparency: the two weights multiply, e.g. a = 127 and t =
            // 128 give 128 * 128 >> 8 = 64, so each source channel adds a quarter of itself.
            const uint32_t weight = ((a + 1) * u) >> 8;
            uint32_t scaled = 0;
            for (int shift = 0; shift < 24; shift += 8)
                scaled |= ((ArgbChannel(s, shift) * weight) >> 8) << shift;
            return AddSaturated(d, scaled);
        }
        }
    }
    // Opaque path, t = 0.
    switch (key) {
    case 0:
        // Plain copy takes the source word whole, alpha byte included.
        return s;
    case 1:
        return AddSaturated(d, s);
    // Alpha blend: (a + 1) and (255 - a) sum to 256, so a = 255 yields the source channel exactly;
    // only the destination alpha byte is kept.
    case 16: {
        // Zero alpha leaves the destination untouched instead of mixing in 1/256 of the source.
        if (a == 0)
            return d;
        uint32_t out = d & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((ArgbChannel(d, shift) * (255 - a) + ArgbChannel(s, shift) * (a + 1)) >> 8) << shift;
        return out;
    }
    default: {  // 17
        if (a == 0)
            return d;
        uint32_t scaled = 0;
        // Each source channel is scaled by (a + 1)/256 before the saturating add: a = 255 adds it
        // whole, a = 127 adds half.
        for (int shift = 0; shift < 24; shift += 8)
            scaled |= ((ArgbChannel(s, shift) * (a + 1)) >> 8) << shift;
        return AddSaturated(d, scaled);
    }
    }
}

// The alpha bits of a destination pixel that a source without alpha cannot
// fill (21 -> 22, 26 -> 27, 14 -> 15, 16 -> 17): copied rows make them
// opaque instead of taking the ignored padding of the source.
uint64_t OpaqueFillMask(const PixelFormat& source, const PixelFormat& destination)
{
    // Only an alpha-less source drawn into a layout with alpha needs the fill; the masks cover the
    // alpha field of the pixel value as FillAlphaBits reads it, and any other pair gets 0, leaving
    // copies untouched.
    if (source.HasAlpha() || !destination.HasAlpha())
        return 0;
    switch (destination.GetId()) {
    case kPixelBGRA8:
        return 0xFF000000;
    case kPixelBGRA16:
        return 0xFFFF000000000000;
    case kPixelArgb4444:
        return 0xF000;
    case kPixelArgb1555:
        return 0x8000;
    default:
        return 0;
    }
}

// ORs `mask` into `count` pixels of `bytes` bytes each.
void FillAlphaBits(uint8_t* p, int count, int bytes, uint64_t mask)
{
    // Each pixel goes through a zeroed 64-bit word, so any size from 1 to 8 bytes works and only
    // the low `bytes` bytes are written back.
    for (int i = 0; i < count; ++i, p += bytes) {
        uint64_t v = 0;
        std::memcpy(&v, p, static_cast<size_t>(bytes));
        v |= mask;
        std::memcpy(p, &v, static_cast<size_t>(bytes));
    }
}

bool IsWholeNumber(float v)
{
    // Accepts values within 0.00001 of an integer: 2.000004 passes, 2.0001 does not.
    return std::fabs(static_cast<double>(v) - std::round(static_cast<double>(v))) <= 0.00001;
}

// A destination rectangle clipped to the destination image, with the number
// of columns and rows cut off its left and top.
struct Clip {
    // The visible part of the rectangle, in destination pixels.
    int x, y, width, height;
    // How far the requested origin lay left of or above the image; callers advance their source
    // position by these counts.
    int64_t skippedColumns, skippedRows;
};

bool ClipToDestination(int64_t x, int64_t y, int64_t width, int64_t height, const VexImage& destination,
                       Clip& clip)
{
    const int64_t dw = destination.GetWidth(), dh = destination.GetHeight();
    // Rejects rectangles lying wholly right of, below, left of or above the image; one with x +
    // width = 0 ends just before column 0.
    if (x >= dw || y >= dh || x + width < 1 || y + height < 1)
        return false;
    // The left and top are cut first, then the right and bottom: x = -5 and width 20 into a
    // 10-pixel image give skippedColumns 5, x 0 and width min(15, 10) = 10.
    clip.skippedColumns = x < 0 ? -x : 0;
    clip.skippedRows = y < 0 ? -y : 0;
    x += clip.skippedColumns;
    y += clip.skippedRows;
    width -= clip.skippedColumns;
    height -= clip.skippedRows;
    width = std::min(width, dw - x);
    height = std::min(height, dh - y);
    if (width < 1 || height < 1)
        return false;
    // The braced temporary is built from the skipped counts already stored before it is assigned;
    // the narrowing stays in range because the rectangle now lies inside the destination.
    clip = {static_cast<int>(x),      static_cast<int>(y), static_cast<int>(width),
            static_cast<int>(height), clip.skippedColumns, clip.skippedRows};
    return true;
}

}  // namespace

// ---- Sampling ----

int VexImage::ResampleWeight(int offset, DrawFlags flags)
{
    // offset is the distance from the sample point to a tap in 16.16 pixels; the weight uses 16384
    // for 1.0.
    const int64_t a = std::llabs(static_cast<int64_t>(offset));
    const double t = static_cast<double>(a) / 65536.0;
    switch (flags & kDrawKernelMask) {
    case kDrawKernelNearest:
        // Nearest: the window -32767..32768 is one pixel wide, so of taps 65536 apart exactly one
        // gets the full weight; a fraction of exactly 32768 picks the next pixel.
        return offset >= -32767 && offset <= 32768 ? 16384 : 0;
    case kDrawKernelLinear:
        // Linear tent: distance 0 gives 16384, half a pixel 8192, a whole pixel 0.
        return a <= 65535 ? static_cast<int>((65536 - a) >> 2) : 0;
    case kDrawKernelLagrange:
        // Cubic Lagrange, inner piece: t = 0 gives 16384.
        if (a <= 65535)
            return static_cast<int>((1.0 - t * t - t / 2.0 + t * t * t / 2.0) * 16384.0);
        // Outer piece, from 1 to 2 pixels: 0 at t = 1 and negative between, e.g. t = 1.5 gives
        // -0.0625, so weighted sums can overshoot.
        if (a <= 131071)
            return static_cast<int>((1.0 + t * t - (t * t * t + 11.0 * t) / 6.0) * 16384.0);
        return 0;
    default:
        // Every other kernel value, B-spline included, uses the cubic B-spline: 2/3 (10922) at t =
        // 0, and 1/6 (2730) at t = 1 from both pieces.
        if (a <= 65535)
            return static_cast<int>((t * t * t / 2.0 - t * t + 2.0 / 3.0) * 16384.0);
        if (a <= 131071)
            return static_cast<int>((2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0 * 16384.0);
        return 0;
    }
}

uint32_t VexImage::SampleARGB(int64_t x, int64_t y, DrawFlags flags) const
{
    // x and y are 16.16 source positions; ix, iy are the pixel and fx, fy the fraction. The 4x4
    // taps run from one pixel before to two after.
    const int64_t ix = x >> 16, iy = y >> 16;
    const int fx = static_cast<int>(x & 0xFFFF), fy = static_cast<int>(y & 0xFFFF);
    int64_t sums[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 2; ++j) {
        // Rows of zero weight are skipped, so nearest and linear read only one or two rows.
        const int wy = ResampleWeight(j * 65536 - fy, flags);
        if (wy == 0)
            continue;
        // Clamped to int range before narrowing; the pixel getter receives the wrap bit to resolve
        // positions outside the image.
        const int py = static_cast<int>(std::clamp<int64_t>(iy + j, INT32_MIN, INT32_MAX));
        for (int i = -1; i <= 2; ++i) {
            // Two 14-bit weights multiplied and shifted down by 10 give 2^18 for a full weight,
            // e.g. nearest yields 16384 * 16384 >> 10 = 262144, so shifting the sums by 18
            // restores the channel.
            const int64_t w = (static_cast<int64_t>(ResampleWeight(i * 65536 - fx, flags)) * wy) >> 10;
            if (w == 0)
                continue;
            const int px = static_cast<int>(std::clamp<int64_t>(ix + i, INT32_MIN, INT32_MAX));
            const uint32_t p = GetPixelARGB(px, py, flags & kDrawWrap);
            for (int c = 0; c < 4; ++c)
                sums[c] += static_cast<int64_t>(ArgbChannel(p, 8 * c)) * w;
        }
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<uint32_t>(std::clamp<int64_t>(sums[c] >> 18, 0, 255)) << (8 * c);
    return out;
}

uint32_t VexImage::SamplePixel(int64_t x, int64_t y, DrawFlags flags) const
{
    // Samples in 8-bit ARGB and packs the result into this image's own pixel layout.
    return ConvertARGBToPacked(SampleARGB(x, y, flags), format_);
}

uint64_t VexImage::Sample64(int64_t x, int64_t y, DrawFlags flags) const
{
    // Formats with at most 15 bits per channel take the 8-bit path, whose packed value is returned
    // widened.
    if (format_.GetBitsPerChannel() <= 15)
        return SamplePixel(x, y, flags);
    const int64_t ix = x >> 16, iy = y >> 16;
    const int fx = static_cast<int>(x & 0xFFFF), fy = static_cast<int>(y & 0xFFFF);
    // The largest lane value, e.g. 65535 for 16-bit channels.
    const int64_t maxLane = (int64_t{1} << std::min(format_.GetBitsPerChannel(), 16)) - 1;
    int64_t sums[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 2; ++j) {
        const int64_t wy = ResampleWeight(j * 65536 - fy, flags);
        if (wy == 0)
            continue;
        const int py = static_cast<int>(std::clamp<int64_t>(iy + j, INT32_MIN, INT32_MAX));
        for (int i = -1; i <= 2; ++i) {
            // Without the shift of SampleARGB a full weight is 2^28; 16 taps of 65535 at that
            // weight stay near 2^48, well within int64.
            const int64_t w = ResampleWeight(i * 65536 - fx, flags) * wy;
            if (w == 0)
                continue;
            const int px = static_cast<int>(std::clamp<int64_t>(ix + i, INT32_MIN, INT32_MAX));
            const uint64_t p = GetPixel64(px, py, flags & kDrawWrap);
            for (int lane = 0; lane < 4; ++lane)
                sums[lane] += static_cast<int64_t>((p >> (16 * lane)) & 0xFFFF) * w;
        }
    }
    uint64_t out = 0;
    for (int lane = 0; lane < 4; ++lane)
        out |= static_cast<uint64_t>(std::clamp<int64_t>(sums[lane] >> 28, 0, maxLane)) << (16 * lane);
    return out;
}

uint64_t VexImage::AreaSumRow(int64_t x, int64_t width, int row, uint64_t sums[4]) const
{
    // x and width are in 1/1024 pixel; each pixel's channels are weighted by how much of it the
    // span covers. 8-bit BGRA and BGRX rows are read as raw words, BGRX with its padding forced
    // opaque.
    const bool raw32 = format_.IsId(kPixelBGRA8) || format_.IsId(kPixelBGRX8);
    const uint32_t forceAlpha = format_.IsId(kPixelBGRX8) ? 0xFF000000 : 0;
    // Row and column are clamped, so spans reaching past an edge repeat the edge pixel.
    const int clampedRow = ClampToInt(row, height_);
    const uint8_t* rowBytes = GetRow(clampedRow);
    const auto add = [&](int64_t px, uint64_t weight) {
        const int cx = ClampToInt(px, width_);
        const uint32_t p = raw32 ? Load32(rowBytes + 4 * static_cast<size_t>(cx)) | forceAlpha
                                 : GetPixelARGB(cx, clampedRow);
        for (int c = 0; c < 4; ++c)
            sums[c] += ArgbChannel(p, 8 * c) * weight;
    };
    int64_t px = x >> 10;
    int64_t remaining = width;
    // The first pixel gets only the part from x to its right edge: x = 1536 (1.5 px) and width
    // 2048 give 512 at pixel 1, 1024 at pixel 2 and 512 at pixel 3.
    const int64_t first = std::min<int64_t>(1024 - (x & 1023), remaining);
    add(px++, static_cast<uint64_t>(first));
    remaining -= first;
    for (; remaining >= 1024; remaining -= 1024)
        add(px++, 1024);
    if (remaining > 0)
        add(px, static_cast<uint64_t>(remaining));
    // The total weight equals the span width, the sum of the parts just added.
    return static_cast<uint64_t>(width);
}

uint32_t VexImage::AverageArea(int64_t x, int64_t y, int64_t width, int64_t height) const
{
    if (width <= 0 || height <= 0 || !HasPixels())
        return 0;
    uint64_t totals[4] = {0, 0, 0, 0};
    uint64_t weightTotal = 0;
    // Each row counts by its vertical coverage rowWeight out of 1024: a half-covered row (512)
    // halves both its sums and its weight.
    const auto addRow = [&](int64_t row, int64_t rowWeight) {
        uint64_t sums[4] = {0, 0, 0, 0};
        uint64_t weight = AreaSumRow(x, width, ClampToInt(row, height_), sums);
        if (rowWeight != 1024) {
            for (uint64_t& s : sums)
                s = s * static_cast<uint64_t>(rowWeight) >> 10;
            weight = weight * static_cast<uint64_t>(rowWeight) >> 10;
        }
        for (int c = 0; c < 4; ++c)
            totals[c] += sums[c];
        weightTotal += weight;
    };
    // Rows are split into first, whole and last parts the same way as columns in AreaSumRow.
    int64_t row = y >> 10;
    int64_t remaining = height;
    const int64_t first = std::min<int64_t>(1024 - (y & 1023), remaining);
    addRow(row++, first);
    remaining -= first;
    for (; remaining >= 1024; remaining -= 1024)
        addRow(row++, 1024);
    if (remaining > 0)
        addRow(row, remaining);
    // Scaling can round the weight to 0, e.g. width 1 in a row of weight 1 gives 1 * 1 >> 10 = 0,
    // so the divisor is kept at least 1.
    if (weightTotal == 0)
        weightTotal = 1;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<uint32_t>(std::min<uint64_t>(totals[c] / weightTotal, 255)) << (8 * c);
    return out;
}

// ---- Unscaled copies ----

void VexImage::Blit(VexImage& destination, int x, int y, DrawFlags flags) const
{
    // Draws the whole image.
    BlitRect(IntRect(0, 0, width_, height_), destination, x, y, flags);
}

void VexImage::BlitRect(const IntRect& source, VexImage& destination, int x, int y, DrawFlags flags) const
{
    if (!HasPixels() || !destination.HasPixels())
        return;
    // A transparency of 256 or more gives the drawn colour no weight, so nothing is drawn.
    const int t = TransparencyOf(flags);
    if (t > 255)
        return;
    // Reads stay inside this image: a source rectangle reaching outside it is
    // cut, and the destination position moves with its left and top edges.
    int64_t sx = source.x, sy = source.y, w = source.width, h = source.height;
    int64_t dx = x, dy = y;
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    // Then cut at the right and bottom of this image.
    w = std::min<int64_t>(w, width_ - sx);
    h = std::min<int64_t>(h, height_ - sy);
    if (w < 1 || h < 1)
        return;
    Clip clip;
    if (!ClipToDestination(dx, dy, w, h, destination, clip))
        return;
    // Columns and rows cut from the destination's left and top are skipped in the source too.
    sx += clip.skippedColumns;
    sy += clip.skippedRows;
    const int srcX = static_cast<int>(sx), srcY = static_cast<int>(sy);

    const PixelFormat& dstFormat = destination.format_;
    const bool alpha = format_.HasAlpha() && (flags & kDrawSourceAlpha);
    const int mode = flags & kDrawBlendMask;
    const int bits = format_.GetBitsPerPixel();

    // Same layout apart from alpha: raw copies and 32-bit word blends work without converting.
    if (format_.MatchesIgnoringAlpha(dstFormat)) {
        const uint64_t opaque = OpaqueFillMask(format_, dstFormat);
        // Plain opaque copy.
        if (t == 0 && !alpha && mode == 0) {
            // Pixels of 8 bits or more always start on a byte; smaller ones need the source start,
            // destination start and width on byte boundaries, e.g. 4-bit pixels at srcX 3 start at
            // bit 12 and go pixel by pixel.
            const bool byteAligned =
                bits >= 8 || ((int64_t{srcX} * bits) % 8 == 0 && (int64_t{clip.x} * bits) % 8 == 0 &&
                              (int64_t{clip.width} * bits) % 8 == 0);
            if (byteAligned) {
                // Bytes per row, rounded up: 4-bit pixels and width 6 give (24 + 7) / 8 = 3.
                const size_t rowBytes = (static_cast<size_t>(bits) * static_cast<size_t>(clip.width) + 7) / 8;
                CopyRows(destination.GetRow(clip.y) + static_cast<size_t>(clip.x) * bits / 8,
                         GetRow(srcY) + static_cast<size_t>(srcX) * bits / 8, rowBytes, clip.height,
                         destination.stride_, stride_);
                // After a raw copy from a source without alpha, the destination alpha field of
                // each copied pixel is set opaque.
                if (opaque != 0) {
                    for (int j = 0; j < clip.height; ++j)
                        FillAlphaBits(destination.GetRow(clip.y + j) + static_cast<size_t>(clip.x) * bits / 8,
                                      clip.width, bits / 8, opaque);
                }
            } else {
                // Pixels below a byte that do not start or end on one.
                for (int j = 0; j < clip.height; ++j)
                    for (int i = 0; i < clip.width; ++i)
                        destination.SetPixel(clip.x + i, clip.y + j, GetPixel(srcX + i, srcY + j));
            }
            return;
        }
        // 32-bit copy or additive blends run on whole words; key is 0, 1, 0x10 or 0x11, the cases
        // of BlendKeyed32. OR-ing opaque into the source makes an alpha-less source count as
        // opaque.
        if (bits == 32 && (mode == 0 || mode == 1)) {
            const int key = mode | (alpha ? kDrawSourceAlpha : 0);
            for (int j = 0; j < clip.height; ++j) {
                const uint8_t* s = GetRow(srcY + j) + 4 * static_cast<size_t>(srcX);
                uint8_t* d = destination.GetRow(clip.y + j) + 4 * static_cast<size_t>(clip.x);
                for (int i = 0; i < clip.width; ++i, s += 4, d += 4)
                    Store32(d, BlendKeyed32(Load32(s) | static_cast<uint32_t>(opaque), Load32(d), key, t));
            }
            return;
        }
    }

    // 16-bit to 8-bit channels: the raw 64-bit value goes through ConvertPixelValue straight into
    // the destination layout, then is set or, with source alpha, blended.
    if (format_.GetBitsPerChannel() == 16 && dstFormat.GetBitsPerChannel() == 8) {
        for (int j = 0; j < clip.height; ++j) {
            for (int i = 0; i < clip.width; ++i) {
                const auto v = static_cast<uint32_t>(
                    ConvertPixelValue(GetPixel64(srcX + i, srcY + j), format_, dstFormat));
                if (alpha)
                    destination.BlendPixel(clip.x + i, clip.y + j, v, flags);
                else
                    destination.SetPixel(clip.x + i, clip.y + j, v);
            }
        }
        return;
    }

    // Opaque copy from 8-bit BGRA or BGRX into RGB8: bytes 2, 1, 0 of each source pixel, dropping
    // the fourth.
    if ((format_.IsId(kPixelBGRA8) || format_.IsId(kPixelBGRX8)) && dstFormat.IsId(kPixelRGB8) && !alpha &&
        mode == 0) {
        for (int j = 0; j < clip.height; ++j) {
            const uint8_t* s = GetRow(srcY + j) + 4 * static_cast<size_t>(srcX);
            uint8_t* d = destination.GetRow(clip.y + j) + 3 * static_cast<size_t>(clip.x);
            for (int i = 0; i < clip.width; ++i, s += 4, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        return;
    }

    const bool wide = bits > 32 || dstFormat.GetBitsPerPixel() > 32;
    const bool dstWide = dstFormat.GetBytesPerPixel() > 4;
    for (int j = 0; j < clip.height; ++j) {
        for (int i = 0; i < clip.width; ++i) {
            // With no flags at all, pixels wider than 32 bits keep their depth through a raw
            // conversion; any flag, even a transparency, routes them through 8-bit ARGB and
            // BlendPixelARGB.
            if (wide && flags == 0) {
                const uint64_t v = ConvertPixelValue(GetPixel64(srcX + i, srcY + j), format_, dstFormat);
                // Up to 4 bytes SetPixel64 expects ARGB, so raw values go through SetPixel.
                if (dstWide)
                    destination.SetPixel64(clip.x + i, clip.y + j, v);
                else
                    destination.SetPixel(clip.x + i, clip.y + j, static_cast<uint32_t>(v));
            } else {
                destination.BlendPixelARGB(clip.x + i, clip.y + j, GetPixelARGB(srcX + i, srcY + j), flags);
            }
        }
    }
}

// ---- Scaled drawing ----

void VexImage::DrawAllScaled(VexImage& destination, int x, int y, int width, int height,
                             DrawFlags flags) const
{
    // Scales the whole image into the destination rectangle.
    DrawScaled(FloatRect(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)), destination, x,
               y, width, height, flags);
}

void VexImage::DrawInterpolated(const FloatRect& source, VexImage& destination, int x, int y, int width,
                                int height, DrawFlags flags) const
{
    if (!HasPixels() || !destination.HasPixels())
        return;
    const int t = TransparencyOf(flags);
    // The !(> 0) tests also reject NaN source sizes; a transparency of 256 or more draws nothing.
    if (t > 255 || width <= 0 || height <= 0 || !(source.width > 0) || !(source.height > 0))
        return;
    // Start and step in 16.16, 64 bits wide so large images do not overflow.
    int64_t x0 = static_cast<int64_t>(static_cast<double>(source.x) * 65536.0 + 0.5);
    int64_t y0 = static_cast<int64_t>(static_cast<double>(source.y) * 65536.0 + 0.5);
    // Source pixels per destination pixel in 16.16: source width 10 drawn 40 wide gives 655360 /
    // 40 = 16384, a quarter pixel per step.
    const int64_t stepX = static_cast<int64_t>(static_cast<double>(source.width) * 65536.0 + 0.5) / width;
    const int64_t stepY = static_cast<int64_t>(static_cast<double>(source.height) * 65536.0 + 0.5) / height;
    Clip clip;
    if (!ClipToDestination(x, y, width, height, destination, clip))
        return;
    // Destination columns and rows cut by the clip advance the source start by as many steps.
    x0 += clip.skippedColumns * stepX;
    y0 += clip.skippedRows * stepY;

    const PixelFormat& dstFormat = destination.format_;
    const bool alpha = format_.HasAlpha() && (flags & kDrawSourceAlpha);
    const int mode = flags & kDrawBlendMask;
    const bool nearest = (flags & kDrawKernelMask) == kDrawKernelNearest;
    const int bits = format_.GetBitsPerPixel();
    // These map a destination column or row to a source pixel by dropping the fraction and
    // clamping into the image; the nearest paths use them instead of ResampleWeight, so they
    // truncate rather than round.
    const auto sourceColumn = [&](int i) { return ClampToInt((x0 + i * stepX) >> 16, width_); };
    const auto sourceRow = [&](int j) { return ClampToInt((y0 + j * stepY) >> 16, height_); };

    // Nearest with matching layout: the same raw copy and 32-bit blend shortcuts as BlitRect, with
    // each column looked up.
    if (nearest && format_.MatchesIgnoringAlpha(dstFormat)) {
        const uint64_t opaque = OpaqueFillMask(format_, dstFormat);
        // Needs whole bytes per pixel, since each pixel is copied on its own.
        if (!alpha && mode == 0 && t == 0 && bits >= 8) {
            const size_t bytes = static_cast<size_t>(bits / 8);
            for (int j = 0; j < clip.height; ++j) {
                const uint8_t* s = GetRow(sourceRow(j));
                uint8_t* row = destination.GetRow(clip.y + j) + static_cast<size_t>(clip.x) * bytes;
                uint8_t* d = row;
                for (int i = 0; i < clip.width; ++i, d += bytes)
                    std::memcpy(d, s + sourceColumn(i) * bytes, bytes);
                if (opaque != 0)
                    FillAlphaBits(row, clip.width, static_cast<int>(bytes), opaque);
            }
            return;
        }
        if (bits == 32 && (mode == 0 || mode == 1)) {
            const int key = mode | (alpha ? kDrawSourceAlpha : 0);
            for (int j = 0; j < clip.height; ++j) {
                const uint8_t* s = GetRow(sourceRow(j));
                uint8_t* d = destination.GetRow(clip.y + j) + 4 * static_cast<size_t>(clip.x);
                for (int i = 0; i < clip.width; ++i, d += 4)
                    Store32(d, BlendKeyed32(Load32(s + 4 * static_cast<size_t>(sourceColumn(i))) |
                                                static_cast<uint32_t>(opaque),
                                            Load32(d), key, t));
            }
            return;
        }
    }

    // Nearest from BGRA or BGRX into RGB8, swapping bytes as in BlitRect.
    if (nearest && (format_.IsId(kPixelBGRA8) || format_.IsId(kPixelBGRX8)) && dstFormat.IsId(kPixelRGB8) &&
        !alpha && mode == 0) {
        for (int j = 0; j < clip.height; ++j) {
            const uint8_t* s = GetRow(sourceRow(j));
            uint8_t* d = destination.GetRow(clip.y + j) + 3 * static_cast<size_t>(clip.x);
            for (int i = 0; i < clip.width; ++i, d += 3) {
                const uint8_t* p = s + 4 * static_cast<size_t>(sourceColumn(i));
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            }
        }
        return;
    }

    // General path: sources of 32 bits or less go through 8-bit ARGB; wider ones are sampled in
    // 16-bit lanes, converted to the destination layout and blended with BlendPixel64.
    for (int j = 0; j < clip.height; ++j) {
        const int64_t py = y0 + j * stepY;
        for (int i = 0; i < clip.width; ++i) {
            const int64_t px = x0 + i * stepX;
            if (bits <= 32) {
                const uint32_t argb =
                    nearest ? GetPixelARGB(sourceColumn(i), sourceRow(j)) : SampleARGB(px, py, flags);
                destination.BlendPixelARGB(clip.x + i, clip.y + j, argb, flags);
            } else {
                const uint64_t v =
                    nearest ? GetPixel64(sourceColumn(i), sourceRow(j)) : Sample64(px, py, flags);
                destination.BlendPixel64(clip.x + i, clip.y + j, ConvertPixelValue(v, format_, dstFormat),
                                         flags);
            }
        }
    }
}

// Reduces by 2, 4 or 8 in either axis, each destination pixel being the mean of a source block.
// Returns false when the general reduction must run instead, true when the call is done, including
// when nothing is visible.
bool VexImage::ReduceByPowerOfTwo(const FloatRect& source, VexImage& destination, int x, int y, int width,
                                  int height, DrawFlags flags) const
{
    // Only 32-bit pixels with 8-bit channels in identical layouts, copy mode, no transparency and
    // a whole-number source origin qualify.
    if (format_.GetBitsPerPixel() != 32 || format_.GetBitsPerChannel() != 8 ||
        !format_.IsEqual(destination.format_))
        return false;
    if ((flags & kDrawBlendMask) != 0 || TransparencyOf(flags) != 0)
        return false;
    if (!IsWholeNumber(source.x) || !IsWholeNumber(source.y))
        return false;
    // The largest k and m (0..3) with width = source width / 2^k, height = source height / 2^m.
    const auto shiftFor = [](double full, int size) {
        // Tries the largest shift first: source width 64 drawn 16 wide gives k = 2, drawn 64 wide
        // gives 0, and drawn 10 wide gives -1.
        for (int k = 3; k >= 0; --k)
            if (std::fabs(size - full / static_cast<double>(1 << k)) < 1e-7)
                return k;
        return -1;
    };
    const int k = shiftFor(source.width, width), m = shiftFor(source.height, height);
    // k + m == 0 would be no reduction at all.
    if (k < 0 || m < 0 || k + m == 0)
        return false;
    const int64_t sx = std::lround(source.x), sy = std::lround(source.y);
    // The blocks must lie inside this image; otherwise the general path clamps.
    if (sx < 0 || sy < 0 || sx + (int64_t{width} << k) > width_ || sy + (int64_t{height} << m) > height_)
        return false;
    Clip clip;
    // A rectangle wholly off the destination needs no drawing; returning true ends DrawScaled
    // here.
    if (!ClipToDestination(x, y, width, height, destination, clip))
        return true;

    // shift is log2 of the block's pixel count, at most 6 (64 pixels).
    const int shift = k + m;
    const bool blend = (flags & kDrawSourceAlpha) != 0;
    const int blockW = 1 << k, blockH = 1 << m;
    for (int j = 0; j < clip.height; ++j) {
        // The source row of the block, counting the destination rows cut by the clip.
        const int64_t top = sy + ((clip.skippedRows + j) << m);
        uint8_t* d = destination.GetRow(clip.y + j) + 4 * static_cast<size_t>(clip.x);
        for (int i = 0; i < clip.width; ++i, d += 4) {
            const int64_t left = sx + ((clip.skippedColumns + i) << k);
            // Two channels per word: B and R are summed and the sum shifted;
            // A and G are shifted in place in each pixel before summing, which
            // keeps their fractions below them and cannot overflow.
            uint32_t br = 0, ag = 0;
            for (int by = 0; by < blockH; ++by) {
                const uint8_t* s = GetRow(static_cast<int>(top + by)) + 4 * static_cast<size_t>(left);
                for (int bx = 0; bx < blockW; ++bx, s += 4) {
                    const uint32_t p = Load32(s);
                    // B and R sit in bytes 0 and 2; 64 pixels sum to at most 16320 per lane, below
                    // 65536, so the lanes never spill into each other.
                    br += p & 0x00FF00FF;
                    // A and G are shifted before summing: in a 2x2 block G values 10, 20, 30, 40
                    // each add g * 64 and total 6400 = 25 << 8, the average already in place.
                    ag += (p & 0xFF00FF00) >> shift;
                }
            }
            // The masks drop the fractions the shifts left below each channel.
            const uint32_t average = ((br >> shift) & 0x00FF00FF) | (ag & 0xFF00FF00);
            if (!blend) {
                // Without source alpha the averaged word, alpha included, replaces the destination
                // pixel.
                Store32(d, average);
                continue;
            }
            // With source alpha, the same blend as BlendKeyed32 key 0x10 at zero transparency:
            // alpha 0 skips the pixel and the destination alpha byte is kept.
            const uint32_t a = average >> 24;
            if (a == 0)
                continue;
            const uint32_t under = Load32(d);
            uint32_t out = under & 0xFF000000;
            for (int c = 0; c < 24; c += 8)
                out |= ((ArgbChannel(under, c) * (255 - a) + ArgbChannel(average, c) * (a + 1)) >> 8) << c;
            Store32(d, out);
        }
    }
    return true;
}

void VexImage::DrawScaled(const FloatRect& source, VexImage& destination, int x, int y, int width, int height,
                          DrawFlags flags) const
{
    if (width <= 0 || height <= 0 || !HasPixels() || !destination.HasPixels())
        return;
    // A whole-number origin with unchanged size is a plain copy through BlitRect.
    if (IsWholeNumber(source.x) && IsWholeNumber(source.y) && source.width == static_cast<float>(width) &&
        source.height == static_cast<float>(height)) {
        BlitRect(IntRect(static_cast<int>(std::lround(source.x)), static_cast<int>(std::lround(source.y)),
                         width, height),
                 destination, x, y, flags);
        return;
    }
    // Only enlarging in both directions interpolates; a size that grows in one axis and shrinks or
    // stays in the other goes to area averaging.
    if (static_cast<float>(width) > source.width && static_cast<float>(height) > source.height) {
        DrawInterpolated(source, destination, x, y, width, height, flags);
        return;
    }
    // Without alpha in the source, the source alpha flag is dropped so neither reduction path
    // weighs by an alpha byte the format does not carry.
    if (!format_.HasAlpha())
        flags &= ~kDrawSourceAlpha;
    if (ReduceByPowerOfTwo(source, destination, x, y, width, height, flags))
        return;

    // General reduction: each destination pixel averages the source area it
    // covers, in 1/1024 pixel.
    const int64_t x0 = static_cast<int64_t>(static_cast<double>(source.x) * 1024.0);
    const int64_t y0 = static_cast<int64_t>(static_cast<double>(source.y) * 1024.0);
    // fx and fy are source pixels per destination pixel.
    const double fx = static_cast<double>(source.width) / width;
    const double fy = static_cast<double>(source.height) / height;
    // Clamps an edge in 1/1024 pixel to 0 .. 2^32 - 1; NaN and negatives give 0.
    const auto edge = [](double v) {
        if (!(v > 0))
            return int64_t{0};
        return v >= 4294967295.0 ? int64_t{4294967295} : static_cast<int64_t>(v);
    };
    // Without wrapping, destination pixels outside the image would be skipped anyway.
    int firstI = 0, lastI = width, firstJ = 0, lastJ = height;
    if (!(flags & kDrawWrap)) {
        // x = -4 gives firstI = 4, and lastI stops at the destination's right edge. With kDrawWrap
        // every pixel is passed to BlendPixelARGB with its own coordinate.
        firstI = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, width));
        lastI = static_cast<int>(std::clamp<int64_t>(int64_t{destination.width_} - x, 0, width));
        firstJ = static_cast<int>(std::clamp<int64_t>(-int64_t{y}, 0, height));
        lastJ = static_cast<int>(std::clamp<int64_t>(int64_t{destination.height_} - y, 0, height));
    }
    for (int j = firstJ; j < lastJ; ++j) {
        // Each pixel's edges come from the same product, so one pixel's right edge equals the next
        // one's left edge and the areas tile without gaps.
        const int64_t ya = edge(fy * 1024.0 * j), yb = edge(fy * 1024.0 * (j + 1));
        for (int i = firstI; i < lastI; ++i) {
            // Source width 30 drawn 10 wide gives fx = 3; at i = 2 the area runs from 6144 to
            // 9216, three source pixels.
            const int64_t xa = edge(fx * 1024.0 * i), xb = edge(fx * 1024.0 * (i + 1));
            const uint32_t argb = AverageArea(x0 + xa, y0 + ya, xb - xa, yb - ya);
            destination.BlendPixelARGB(x + i, y + j, argb, flags);
        }
    }
}

}  // namespace vex
