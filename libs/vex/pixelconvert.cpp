/*
 * Converts pixels between formats in three ways: a packed value to or from 32-bit ARGB, one value
 * between two built-in formats through 16-bit channels, and runs of pixels. ConvertPixels tries
 * its paths in order. Equal formats are a plain copy. When both formats have Little CMS words,
 * Little CMS does the work. A word-only format goes through a bridge. Then come the hand-written
 * 8/16-bit paths and, when fallback is allowed, the CMYK row loop and the pixel-by-pixel loop. All
 * but the copy run under the global Little CMS lock, the same lock the transform-cache functions
 * take. ConvertPixelRow expands palette indices into BGRA8 a chunk at a time and hands each chunk
 * to ConvertPixels.
 */
#include "vex/pixelconvert.h"

#include <algorithm>
#include <cstring>

#include "vex/lcmstransform.h"
#include "vex/pixelconvertrows.h"
#include "vex/vexthread.h"

namespace vex {

namespace {

// Shifts of 24, 16, 8 and 0 give alpha, red, green and blue.
uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// The channels are not masked, so each must already be 0 to 255 or it spills into its neighbour.
uint32_t MakeARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// ---- The hand-written 8/16-bit paths ----

template <typename In, typename Out, typename Fn>
void ConvertSamples(const uint8_t* src, uint8_t* dst, int count, size_t inPixel, size_t outPixel, int samples,
                    Fn fn)
{
    // The pixel strides are separate from the sample size, so padding samples are stepped over.
    // memcpy reads 16-bit samples at any alignment.
    for (int x = 0; x < count; ++x, src += inPixel, dst += outPixel) {
        for (int s = 0; s < samples; ++s) {
            In v;
            std::memcpy(&v, src + s * sizeof(In), sizeof(In));
            const Out o = fn(v);
            std::memcpy(dst + s * sizeof(Out), &o, sizeof(Out));
        }
    }
}

// Same colour model, 8 <-> 16 bits: widening repeats the byte, narrowing
// keeps the high byte. Samples the destination has beyond the source's are
// left alone.
bool ConvertDepthOnly(const PixelFormat& in, const uint8_t* src, const PixelFormat& out, uint8_t* dst,
                      int count)
{
    const int inBits = in.GetBitsPerChannel();
    const int outBits = out.GetBitsPerChannel();
    // Same depth with the same model is left to the later paths.
    if (inBits == outBits)
        return false;
    const size_t inPixel = static_cast<size_t>(in.GetBytesPerPixel());
    const size_t outPixel = static_cast<size_t>(out.GetBytesPerPixel());
    // Only the samples that both formats have are converted.
    const int samples = std::min(in.GetSamplesPerPixel(), out.GetSamplesPerPixel());
    if (inBits == 8) {
        // Multiplying by 257 maps 255 to exactly 65535; for example, 0x80 becomes 0x8080.
        ConvertSamples<uint8_t, uint16_t>(src, dst, count, inPixel, outPixel, samples,
                                          [](uint8_t v) { return static_cast<uint16_t>(v * 257); });
    } else {
        // Keeping the high byte maps 0xFFFF to 0xFF and 0x80FF to 0x80.
        ConvertSamples<uint16_t, uint8_t>(src, dst, count, inPixel, outPixel, samples,
                                          [](uint16_t v) { return static_cast<uint8_t>(v >> 8); });
    }
    return true;
}

// Grey with alpha into 32-bit or 64-bit ARGB.
bool ConvertGreyAlphaToARGB(const PixelFormat& in, const uint8_t* src, const PixelFormat& out, uint8_t* dst,
                            int count)
{
    const bool in16 = in.GetBitsPerChannel() == 16;
    if (out.IsId(kPixelBGRA8)) {
        for (int x = 0; x < count; ++x, dst += 4) {
            uint8_t grey, alpha;
            if (in16) {
                // 16-bit grey with alpha holds grey in bytes 0 to 1 and alpha in bytes 2 to 3.
                // Offsets 1 and 3 are the high bytes of those little-endian words.
                grey = src[4 * x + 1];
                alpha = src[4 * x + 3];
            } else {
                grey = src[2 * x];
                alpha = src[2 * x + 1];
            }
            // Blue, green and red all take the grey value, with alpha fourth.
            dst[0] = dst[1] = dst[2] = grey;
            dst[3] = alpha;
        }
        return true;
    }
    // 8-bit grey with alpha into BGRA16 is not handled here and falls through to false.
    if (out.IsId(kPixelBGRA16) && in16) {
        for (int x = 0; x < count; ++x, dst += 8) {
            // The 16-bit grey word is copied into blue, green and red, then alpha.
            std::memcpy(dst, src + 4 * x, 2);
            std::memcpy(dst + 2, src + 4 * x, 2);
            std::memcpy(dst + 4, src + 4 * x, 2);
            std::memcpy(dst + 6, src + 4 * x + 2, 2);
        }
        return true;
    }
    return false;
}

bool ConvertByTable(const PixelFormat& in, const uint8_t* src, const PixelFormat& out, uint8_t* dst,
                    int count)
{
    const int inBits = in.GetBitsPerChannel();
    const int outBits = out.GetBitsPerChannel();
    // Other depths go to the Little CMS or fallback paths.
    if ((inBits != 8 && inBits != 16) || (outBits != 8 && outBits != 16))
        return false;
    const ColorModel inModel = in.GetColorModelWithAlpha();
    // When the models match, ConvertDepthOnly still returns false for equal depths.
    if (inModel == out.GetColorModelWithAlpha())
        return ConvertDepthOnly(in, src, out, dst, count);
    if (inModel == kModelGreyAlpha)
        return ConvertGreyAlphaToARGB(in, src, out, dst, count);
    return false;
}

// The layout of a built-in format as a Little CMS word, for handing it to
// Little CMS next to a format that only a word describes. 0 when Little CMS
// has no such layout. Ignored fourth samples travel as an extra channel.
uint32_t LcmsWordForLayout(const PixelFormat& format)
{
    if (format.UsesLcmsType())
        return format.GetLcmsType();
    // These follow Little CMS's format layout: colour space from bit 16, extra channels from bit
    // 7, channel count from bit 3, and bytes per sample in the low bits. DoSwap with SwapFirst
    // gives the B, G, R, A order.
    constexpr uint32_t kGrey = lcmsword::kSpaceGrey << 16, kRgb = lcmsword::kSpaceRGB << 16,
                       kCmyk = lcmsword::kSpaceCMYK << 16;
    constexpr uint32_t kBgra = kRgb | (1u << 7) | (3u << 3) | lcmsword::kDoSwap | lcmsword::kSwapFirst;
    switch (format.GetId()) {
    case kPixelGrey16:
        return kGrey | (1u << 3) | 2;
    case kPixelGreyAlpha8:
        return kGrey | (1u << 7) | (1u << 3) | 1;
    case kPixelGreyAlpha16:
        return kGrey | (1u << 7) | (1u << 3) | 2;
    case kPixelBGRX8:
        return kBgra | 1;
    case kPixelBGRX16:
    case kPixelBGRA16:
        return kBgra | 2;
    case kPixelCMYK8:
        return kCmyk | (4u << 3) | 1;
    case kPixelCMYK16:
        return kCmyk | (4u << 3) | 2;
    // An unlisted built-in format gives 0, which sends the pair through the 64-bit ARGB bridge
    // below.
    default:
        return 0;
    }
}

// A built-in format next to one that only a Little CMS word describes: the
// table paths and the pixel-by-pixel fallback cannot read such words, so the
// pair goes through Little CMS, via 64-bit ARGB when the built-in layout has
// no word of its own.
bool ConvertWithWordOnlyFormat(const PixelFormat& in, const uint8_t* src, const PixelFormat& out,
                               uint8_t* dst, int count)
{
    const uint32_t inWord = LcmsWordForLayout(in);
    const uint32_t outWord = LcmsWordForLayout(out);
    if (inWord != 0 && outWord != 0)
        return detail::ConvertWithLcms(inWord, src, outWord, dst, count);
    // Two steps through 64-bit ARGB, a chunk at a time. Chunks of 256 pixels
    // start on whole bytes also for formats below 8 bits per pixel.
    constexpr int kChunk = 256;
    const PixelFormat bridge(kPixelBGRA16);
    // Each chunk of at most 256 bridge pixels fits this stack buffer, one 64-bit value per pixel.
    uint64_t buffer[kChunk];
    const size_t inBits = static_cast<size_t>(in.GetBitsPerPixel());
    const size_t outBits = static_cast<size_t>(out.GetBitsPerPixel());
    for (int done = 0; done < count;) {
        const int n = std::min(kChunk, count - done);
        // The byte offset is exact for sub-byte formats because done is a multiple of 256. For
        // example, at 1 bit per pixel and done 256 the offset is 32 bytes. Both steps allow the
        // fallback paths.
        if (!ConvertPixels(in, src + done * inBits / 8, buffer, bridge, false, n, true))
            return false;
        if (!ConvertPixels(bridge, buffer, dst + done * outBits / 8, out, false, n, true))
            return false;
        done += n;
    }
    return true;
}

// ---- Single values through 16-bit channels ----

struct Wide {
    uint32_t r, g, b, a;
};

// Widens one value to 16-bit channels. The factors map each field's maximum to 65535: 1 bit times
// 65535, 2 bits times 21845, 4 bits times 4369, 8 bits times 257. Five bits use 31 × 33825 >> 4 =
// 65535, and six bits use 63 × 266305 >> 8 = 65535.
Wide DecodeWide(uint64_t v, int id)
{
    const auto word = [v](int i) { return static_cast<uint32_t>((v >> (16 * i)) & 0xFFFF); };
    const auto byte = [v](int i) { return static_cast<uint32_t>((v >> (8 * i)) & 0xFF) * 257; };
    switch (id) {
    case kPixelPalette1:
    case kPixelGrey1: {
        const uint32_t g = static_cast<uint32_t>(v & 1) * 65535;
        return {g, g, g, 65535};
    }
    case kPixelPalette2:
    case kPixelGrey2: {
        const uint32_t g = static_cast<uint32_t>(v & 3) * 21845;
        return {g, g, g, 65535};
    }
    case kPixelPalette4:
    case kPixelGrey4: {
        const uint32_t g = static_cast<uint32_t>(v & 15) * 4369;
        return {g, g, g, 65535};
    }
    case kPixelPalette8:
    case kPixelGrey8:
        return {byte(0), byte(0), byte(0), 65535};
    case kPixelGrey16:
        return {word(0), word(0), word(0), 65535};
    case kPixelGreyAlpha8:
        return {byte(0), byte(0), byte(0), byte(1)};
    case kPixelGreyAlpha16:
        return {word(0), word(0), word(0), word(1)};
    case kPixelRgb444:
    case kPixelArgb4444: {
        const auto f = [v](int shift) { return static_cast<uint32_t>((v >> shift) & 0xF) * 4369; };
        return {f(8), f(4), f(0), id == kPixelArgb4444 ? f(12) : 65535};
    }
    case kPixelRgb555:
    case kPixelArgb1555: {
        const auto f = [v](int shift) { return (static_cast<uint32_t>((v >> shift) & 0x1F) * 33825) >> 4; };
        const uint32_t a = id == kPixelArgb1555 ? static_cast<uint32_t>((v >> 15) & 1) * 65535 : 65535;
        return {f(10), f(5), f(0), a};
    }
    case kPixelRgb565: {
        const auto f5 = [v](int shift) { return (static_cast<uint32_t>((v >> shift) & 0x1F) * 33825) >> 4; };
        const uint32_t g = (static_cast<uint32_t>((v >> 5) & 0x3F) * 266305) >> 8;
        return {f5(11), g, f5(0), 65535};
    }
    case kPixelRGB8:
        return {byte(0), byte(1), byte(2), 65535};
    case kPixelBGR8:
    case kPixelBGRX8:
        return {byte(2), byte(1), byte(0), 65535};
    case kPixelBGRA8:
        return {byte(2), byte(1), byte(0), byte(3)};
    case kPixelCMYK8: {
        // CMYK8 goes through the packed ARGB conversion, and its 8-bit channels are then widened
        // by 257.
        const uint32_t argb = ConvertPackedToARGB(static_cast<uint32_t>(v), PixelFormat(kPixelCMYK8));
        return {Channel(argb, 16) * 257, Channel(argb, 8) * 257, Channel(argb, 0) * 257,
                Channel(argb, 24) * 257};
    }
    case kPixelRGB16:
        return {word(0), word(1), word(2), 65535};
    case kPixelBGR16:
    case kPixelBGRX16:
        return {word(2), word(1), word(0), 65535};
    case kPixelBGRA16:
        return {word(2), word(1), word(0), word(3)};
    case kPixelCMYK16: {
        const auto sub = [](int64_t x) { return static_cast<uint32_t>(std::max<int64_t>(0, x)); };
        // Each colour is 65535 minus its ink minus black, held at 0. For example, cyan 0x4000 with
        // black 0xC000 gives red 0.
        const int64_t k = word(3);
        return {sub(65535 - int64_t{word(0)} - k), sub(65535 - int64_t{word(1)} - k),
                sub(65535 - int64_t{word(2)} - k), 65535};
    }
    default:
        // Any other id, including kPixelInvalid for word-only formats, decodes as opaque black.
        return {0, 0, 0, 65535};
    }
}

uint64_t EncodeWide(const Wide& c, int id)
{
    const uint64_t r = c.r, g = c.g, b = c.b, a = c.a;
    // The weights add up to 64, so the weighted sum shifted by 6 is a 16-bit grey. The shifts
    // below take its top 1, 2, 4 or 8 bits: 21 = 6 + 15, 20 = 6 + 14, 18 = 6 + 12, 14 = 6 + 8.
    const uint64_t grey16 = (21 * r + 27 * g + 16 * b) >> 6;  // weights out of 64, 16 bits
    switch (id) {
    case kPixelPalette1:
    case kPixelGrey1:
        return (21 * r + 27 * g + 16 * b) >> 21;
    case kPixelPalette2:
    case kPixelGrey2:
        return (21 * r + 27 * g + 16 * b) >> 20;
    case kPixelPalette4:
    case kPixelGrey4:
        return (21 * r + 27 * g + 16 * b) >> 18;
    case kPixelPalette8:
    case kPixelGrey8:
        return (21 * r + 27 * g + 16 * b) >> 14;
    case kPixelGrey16:
        return grey16;
    case kPixelGreyAlpha8:
        return (grey16 >> 8) | ((a >> 8) << 8);
    case kPixelGreyAlpha16:
        return grey16 | (a << 16);
    case kPixelRgb444:
        // Each field takes the top bits of its 16-bit channel, placed at the field's position.
        return (b >> 12) | ((g >> 8) & 0xF0) | ((r >> 4) & 0xF00);
    case kPixelArgb4444:
        return (b >> 12) | ((g >> 8) & 0xF0) | ((r >> 4) & 0xF00) | (a & 0xF000);
    case kPixelRgb555:
        return (b >> 11) | ((g >> 6) & 0x3E0) | ((r >> 1) & 0x7C00);
    case kPixelArgb1555:
        return (b >> 11) | ((g >> 6) & 0x3E0) | ((r >> 1) & 0x7C00) | (a & 0x8000);
    case kPixelRgb565:
        // r & 0xF800 keeps red's top five bits, already where the 565 layout wants them.
        return (b >> 11) | ((g >> 5) & 0x7E0) | (r & 0xF800);
    case kPixelRGB8:
        return (r >> 8) | (g & 0xFF00) | ((b << 8) & 0xFF0000);
    case kPixelBGR8:
    case kPixelBGRX8:
        return (b >> 8) | (g & 0xFF00) | ((r << 8) & 0xFF0000);
    case kPixelBGRA8:
        return (b >> 8) | (g & 0xFF00) | ((r << 8) & 0xFF0000) | ((a << 16) & 0xFF000000);
    case kPixelCMYK8:
        // Channels are narrowed to 8 bits so the packed CMYK8 conversion can be reused.
        return ConvertARGBToPacked(MakeARGB(static_cast<uint32_t>(a >> 8), static_cast<uint32_t>(r >> 8),
                                            static_cast<uint32_t>(g >> 8), static_cast<uint32_t>(b >> 8)),
                                   PixelFormat(kPixelCMYK8));
    case kPixelRGB16:
        return r | (g << 16) | (b << 32);
    case kPixelBGR16:
    case kPixelBGRX16:
        return b | (g << 16) | (r << 32);
    case kPixelBGRA16:
        return b | (g << 16) | (r << 32) | (a << 48);
    case kPixelCMYK16: {
        // The largest channel sets black, and inks are what the other channels lack. For example,
        // white (all 65535) gives no ink at all, and pure red gives magenta and yellow 65535 with
        // cyan and black 0.
        const uint64_t mx = std::max({r, g, b});
        return (mx - r) | ((mx - g) << 16) | ((mx - b) << 32) | ((65535 - mx) << 48);
    }
    default:
        // Unknown ids encode as 0.
        return 0;
    }
}

}  // namespace

// ---- Single pixels ----

uint32_t ConvertPackedToARGB(uint32_t v, const PixelFormat& format)
{
    // A format that only a Little CMS word describes has no packed layout here.
    if (format.IsLcmsOnly())
        return 0;
    switch (format.GetId()) {
    case kPixelPalette1:
    case kPixelGrey1:
        return (v & 1) ? 0xFFFFFFFF : 0xFF000000;
    case kPixelPalette2:
    case kPixelGrey2:
        // Multiplying by 0x555555 spreads the two bits over all three channels: 3 × 0x555555 =
        // 0xFFFFFF. The 4-bit case uses 0x111111 the same way.
        return 0xFF000000 | ((v & 3) * 0x555555);
    case kPixelPalette4:
    case kPixelGrey4:
        return 0xFF000000 | ((v & 15) * 0x111111);
    case kPixelPalette8:
    case kPixelGrey8:
        return 0xFF000000 | ((v & 0xFF) * 0x010101);
    case kPixelGrey16:
        return 0xFF000000 | (((v >> 8) & 0xFF) * 0x010101);
    case kPixelGreyAlpha8:
        // The alpha byte moves from bits 8 to 15 up to bits 24 to 31.
        return ((v & 0xFF00) << 16) | ((v & 0xFF) * 0x010101);
    case kPixelGreyAlpha16:
        // In a 32-bit value, grey is the low word and alpha the high word, and each keeps its high
        // byte.
        return (v & 0xFF000000) | (((v >> 8) & 0xFF) * 0x010101);
    case kPixelRgb444:
    case kPixelArgb4444: {
        const uint32_t a = format.GetId() == kPixelArgb4444 ? ((v >> 12) & 0xF) * 17 : 255;
        return MakeARGB(a, ((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
    }
    case kPixelRgb555:
    case kPixelArgb1555: {
        const uint32_t a = format.GetId() == kPixelArgb1555 ? ((v & 0x8000) ? 255 : 0) : 255;
        // Multiplying by 33 / 4 maps 31 to 255.
        return MakeARGB(a, ((v >> 10) & 0x1F) * 33 / 4, ((v >> 5) & 0x1F) * 33 / 4, (v & 0x1F) * 33 / 4);
    }
    case kPixelRgb565:
        // Six bits of green: 63 x 65 / 16 = 255.
        return MakeARGB(255, ((v >> 11) & 0x1F) * 33 / 4, ((v >> 5) & 0x3F) * 65 / 16, (v & 0x1F) * 33 / 4);
    case kPixelRGB8:
        // RGB8 holds red in the low byte, so the bytes are reversed into ARGB order.
        return MakeARGB(255, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    case kPixelBGR8:
    case kPixelBGRX8:
        // A 32-bit BGR value is already in ARGB order, and alpha is forced opaque.
        return v | 0xFF000000;
    case kPixelBGRA8:
        return v;
    case kPixelCMYK8: {
        // Each colour is 255 minus its ink minus black, held at 0.
        const int c = v & 0xFF, m = (v >> 8) & 0xFF, y = (v >> 16) & 0xFF, k = (v >> 24) & 0xFF;
        return MakeARGB(255, static_cast<uint32_t>(std::max(0, 255 - c - k)),
                        static_cast<uint32_t>(std::max(0, 255 - m - k)),
                        static_cast<uint32_t>(std::max(0, 255 - y - k)));
    }
    default:
        return 0;
    }
}

uint32_t ConvertARGBToPacked(uint32_t argb, const PixelFormat& format)
{
    if (format.IsLcmsOnly())
        return 0;
    const uint32_t a = Channel(argb, 24), r = Channel(argb, 16), g = Channel(argb, 8), b = Channel(argb, 0);
    // The weights add up to 64, so the sum is at most 16320 and shifting by 6 gives an 8-bit grey.
    // The shifts of 12 and 10 keep its top 2 or 4 bits.
    const uint32_t weighted = 21 * r + 27 * g + 16 * b;
    switch (format.GetId()) {
    case kPixelPalette1:
    case kPixelGrey1:
        // Grey 128 and above is white.
        return (weighted >> 6) >= 128 ? 1 : 0;
    case kPixelPalette2:
    case kPixelGrey2:
        return weighted >> 12;
    case kPixelPalette4:
    case kPixelGrey4:
        return weighted >> 10;
    case kPixelPalette8:
    case kPixelGrey8:
        return weighted >> 6;
    case kPixelGrey16:
        // These weights add up to 257, so an all-255 colour gives exactly 65535.
        return 65 * r + 108 * g + 84 * b;
    case kPixelGreyAlpha8:
        return (weighted >> 6) | (a << 8);
    case kPixelGreyAlpha16:
        // Grey and alpha are each widened to 16 bits by 257.
        return (weighted >> 6) * 257 | ((a * 257) << 16);
    case kPixelRgb444:
        return (b >> 4) | ((g >> 4) << 4) | ((r >> 4) << 8);
    case kPixelArgb4444:
        return (b >> 4) | ((g >> 4) << 4) | ((r >> 4) << 8) | ((a >> 4) << 12);
    case kPixelRgb555:
        return (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
    case kPixelArgb1555:
        return (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10) | ((a >> 7) << 15);
    case kPixelRgb565:
        return (b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11);
    case kPixelRGB8:
        return r | (g << 8) | (b << 16);
    case kPixelBGR8:
    case kPixelBGRX8:
    case kPixelBGRA8:
        // The ARGB value already has the BGRA byte order. Its alpha byte is kept even for BGR8 and
        // BGRX8.
        return argb;
    case kPixelCMYK8: {
        const uint32_t mx = std::max({r, g, b});
        // Black is 255 minus the largest channel, and each ink is what its channel lacks from that
        // largest.
        return (mx - r) | ((mx - g) << 8) | ((mx - b) << 16) | ((255 - mx) << 24);
    }
    default:
        return 0;
    }
}

uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& sourceFormat,
                           const PixelFormat& destinationFormat)
{
    // A value between equal formats is returned unchanged.
    if (sourceFormat.IsEqual(destinationFormat))
        return value;
    // Word-only formats become kPixelInvalid, which decodes as opaque black and encodes as 0.
    const int in = sourceFormat.IsLcmsOnly() ? kPixelInvalid : sourceFormat.GetId();
    const int out = destinationFormat.IsLcmsOnly() ? kPixelInvalid : destinationFormat.GetId();
    return EncodeWide(DecodeWide(value, in), out);
}

// ---- Runs of pixels ----

VexThreadLock& GlobalLcmsLock()
{
    // A function-local static is constructed once, on first use.
    static VexThreadLock lock("globalLcmsLock");
    return lock;
}

bool ConvertPixels(const PixelFormat& sourceFormat, const void* source, void* destination,
                   const PixelFormat& destinationFormat, bool /*alpha*/, int count, bool fallback)
{
    // A count of 0 or less succeeds without touching the buffers, even null ones.
    if (count <= 0)
        return true;
    if (!sourceFormat.IsValid() || !destinationFormat.IsValid() || !source || !destination)
        return false;
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(destination);

    if (sourceFormat.IsEqual(destinationFormat)) {
        // The size is rounded up to whole bytes; for example, 10 pixels of 1 bit take 2 bytes.
        // memmove allows the buffers to overlap.
        const size_t bytes =
            (static_cast<size_t>(sourceFormat.GetBitsPerPixel()) * static_cast<size_t>(count) + 7) / 8;
        if (src != dst)
            std::memmove(dst, src, bytes);
        return true;
    }

    // The lock is held through every remaining path, including the fallbacks.
    VexLockGuard guard(GlobalLcmsLock());
    const bool wordOnly = sourceFormat.IsLcmsOnly() || destinationFormat.IsLcmsOnly();
    // Little CMS is used directly only when both formats carry a word.
    if (!sourceFormat.UsesLcmsType() || !destinationFormat.UsesLcmsType()) {
        if (wordOnly)
            return ConvertWithWordOnlyFormat(sourceFormat, src, destinationFormat, dst, count);
        if (ConvertByTable(sourceFormat, src, destinationFormat, dst, count))
            return true;
    } else {
        return detail::ConvertWithLcms(sourceFormat.GetLcmsType(), src, destinationFormat.GetLcmsType(), dst,
                                       count);
    }

    // Without fallback, a pair that the table paths cannot handle fails.
    if (!fallback)
        return false;
    // CMYK rows, decoded from or written to CMYK files, are common and
    // large: a dedicated loop instead of pixel-by-pixel drawing, same bytes.
    if (detail::ConvertCmykRow(sourceFormat, src, destinationFormat, dst, count))
        return true;
    // The pixel-by-pixel loop is the last path, and success is reported after it.
    detail::ConvertPixelByPixel(sourceFormat, src, destinationFormat, dst, count);
    return true;
}

bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& sourceFormat,
                     const PixelFormat& destinationFormat, bool alpha, int count, const uint32_t* palette,
                     int paletteCount)
{
    // With no palette, the row is a plain run with fallback allowed.
    if (!palette)
        return ConvertPixels(sourceFormat, source, destination, destinationFormat, alpha, count, true);
    if (count <= 0)
        return true;
    const int bits = sourceFormat.GetBitsPerPixel();
    // Palette rows take indices of 1 to 8 bits only.
    if (bits <= 0 || bits > 8 || !source || !destination)
        return false;
    // A palette count of 0 or less means the full 2^bits entries.
    if (paletteCount <= 0)
        paletteCount = 1 << bits;

    const auto lookup = [&](uint32_t index) {
        // An index past the palette reads as opaque black.
        return index < static_cast<uint32_t>(paletteCount) ? palette[index] : 0xFF000000u;
    };
    // Expanded a chunk at a time; 256 indices always end on a whole byte.
    constexpr int kChunk = 256;
    uint32_t expanded[kChunk];
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(destination);
    const size_t outBits = static_cast<size_t>(destinationFormat.GetBitsPerPixel());
    const uint32_t mask = (1u << bits) - 1;
    // For example, 2-bit indices in the byte 0xE4 come out as 0, 1, 2 and 3.
    int bit = 0;  // least significant bits first; a new byte whenever the position wraps
    for (int done = 0; done < count;) {
        const int n = std::min(kChunk, count - done);
        for (int i = 0; i < n; ++i) {
            if (bits == 8) {
                expanded[i] = lookup(*src++);
                continue;
            }
            expanded[i] = lookup((*src >> bit) & mask);
            bit += bits;
            if (bit >= 8) {
                bit = 0;
                ++src;
            }
        }
        // Each chunk is converted from BGRA8 into the destination at done × outBits / 8 bytes.
        if (!ConvertPixels(PixelFormat(kPixelBGRA8), expanded, dst + done * outBits / 8, destinationFormat,
                           alpha, n, true)) {
            return false;
        }
        done += n;
    }
    return true;
}

void FreeCachedLcmsTransform()
{
    // Taking the lock keeps the cache from being freed while a conversion is running.
    VexLockGuard guard(GlobalLcmsLock());
    detail::FreeLcmsTransformCache();
}

uint64_t LcmsTransformBuildCount()
{
    VexLockGuard guard(GlobalLcmsLock());
    // The count is read under the same lock that guards the transforms.
    return detail::LcmsBuildCount();
}

}  // namespace vex
