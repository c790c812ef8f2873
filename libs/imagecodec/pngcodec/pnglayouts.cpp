/*
 * Maps PNG colour types and bit depths onto pixel formats and back, through two constant tables
 * searched in order. Reading looks up a colour type and depth in kReadRules; writing looks up a
 * pixel format's id in kWriteRules. Each hit is copied into a layout struct and completed with a
 * 16-bit sample swap derived from the depth, while a miss returns the default struct, which marks
 * the combination as unsupported. The encoder's format list names the same nine formats as
 * kWriteRules, so each format the encoder offers has a write rule.
 */
#include "imagecodec/pngcodec/pnglayouts.h"

#include <png.h>

#include <iterator>

namespace {

// Returned whole by PngEncoderFormats, with its length from PngEncoderFormatCount; a format added
// here also needs a row in kWriteRules, or FindPngWriteLayout rejects it.
const vex::PixelFormat kEncoderFormats[] = {
    vex::PixelFormat(vex::kPixelGrey8),      vex::PixelFormat(vex::kPixelGrey16),
    vex::PixelFormat(vex::kPixelGreyAlpha8), vex::PixelFormat(vex::kPixelGreyAlpha16),
    vex::PixelFormat(vex::kPixelRGB8),       vex::PixelFormat(vex::kPixelBGR8),
    vex::PixelFormat(vex::kPixelBGRA8),      vex::PixelFormat(vex::kPixelBGR16),
    vex::PixelFormat(vex::kPixelBGRA16),
};

// What each readable colour type and depth becomes. 16-bit formats also get
// their samples swapped to little-endian order (see ReadLayoutOf).
struct ReadRule {
    int colorType;
    int bitDepth;
    int formatId;
    bool packSwap;
    bool expandPalette;
    bool bgr;
    bool stripAlpha;
};

constexpr bool kNo = false;
constexpr bool kYes = true;

// clang-format off
const ReadRule kReadRules[] = {
    // colour type               depth  format                 packswap expand  bgr   strip alpha
    {PNG_COLOR_TYPE_GRAY,        1,  vex::kPixelGrey1,        kYes, kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY,        2,  vex::kPixelGrey2,        kYes, kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY,        4,  vex::kPixelGrey4,        kYes, kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY,        8,  vex::kPixelGrey8,        kYes, kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY,        16, vex::kPixelGrey16,       kYes, kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY_ALPHA,  8,  vex::kPixelGreyAlpha8,   kNo,  kNo,  kNo,  kNo},
    {PNG_COLOR_TYPE_GRAY_ALPHA,  16, vex::kPixelGreyAlpha16,  kNo,  kNo,  kNo,  kNo},
    // A palette is expanded to colour; the alpha that tRNS adds is dropped again.
    {PNG_COLOR_TYPE_PALETTE,     1,  vex::kPixelBGR8,         kNo,  kYes, kYes, kYes},
    {PNG_COLOR_TYPE_PALETTE,     2,  vex::kPixelBGR8,         kNo,  kYes, kYes, kYes},
    {PNG_COLOR_TYPE_PALETTE,     4,  vex::kPixelBGR8,         kNo,  kYes, kYes, kYes},
    {PNG_COLOR_TYPE_PALETTE,     8,  vex::kPixelBGR8,         kNo,  kYes, kYes, kYes},
    {PNG_COLOR_TYPE_RGB,         8,  vex::kPixelBGR8,         kNo,  kNo,  kYes, kNo},
    {PNG_COLOR_TYPE_RGB,         16, vex::kPixelBGR16,        kNo,  kNo,  kYes, kYes},
    {PNG_COLOR_TYPE_RGB_ALPHA,   8,  vex::kPixelBGRA8,        kNo,  kNo,  kYes, kNo},
    {PNG_COLOR_TYPE_RGB_ALPHA,   16, vex::kPixelBGRA16,       kNo,  kNo,  kYes, kNo},
};

// The PNG colour type of each writable format and what turns its rows into
// PNG's. The depth is the format's bits per channel.
struct WriteRule {
    int formatId;
    int colorType;
    bool packSwap;
    bool bgr;
};

const WriteRule kWriteRules[] = {
    {vex::kPixelGrey8,       PNG_COLOR_TYPE_GRAY,       kYes, kNo},
    {vex::kPixelGrey16,      PNG_COLOR_TYPE_GRAY,       kYes, kNo},
    {vex::kPixelGreyAlpha8,  PNG_COLOR_TYPE_GRAY_ALPHA, kNo,  kNo},
    {vex::kPixelGreyAlpha16, PNG_COLOR_TYPE_GRAY_ALPHA, kNo,  kNo},
    {vex::kPixelRGB8,        PNG_COLOR_TYPE_RGB,        kNo,  kNo},
    {vex::kPixelBGR8,        PNG_COLOR_TYPE_RGB,        kNo,  kYes},
    {vex::kPixelBGR16,       PNG_COLOR_TYPE_RGB,        kNo,  kYes},
    {vex::kPixelBGRA8,       PNG_COLOR_TYPE_RGB_ALPHA,  kNo,  kYes},
    {vex::kPixelBGRA16,      PNG_COLOR_TYPE_RGB_ALPHA,  kNo,  kYes},
};
// clang-format on

}  // namespace

PngReadLayout FindPngReadLayout(int colorType, int bitDepth)
{
    for (const ReadRule& rule : kReadRules) {
        // The first row whose type and depth both match wins; for example a palette at depth 4
        // yields kPixelBGR8 with palette expansion, BGR order and stripped alpha.
        if (rule.colorType != colorType || rule.bitDepth != bitDepth)
            continue;
        PngReadLayout layout;
        layout.format = vex::PixelFormat(rule.formatId);
        layout.packSwap = rule.packSwap;
        layout.expandPalette = rule.expandPalette;
        layout.bgr = rule.bgr;
        layout.stripAlpha = rule.stripAlpha;
        // Taken from the format rather than the row's depth: RGB at depth 16 gives kPixelBGR16,
        // which has 16 bits per channel, so swap16 is set.
        layout.swap16 = layout.format.GetBitsPerChannel() == 16;
        return layout;
    }
    // No row matched, for example grey-alpha at depth 4, so the default layout with its invalid
    // format is returned.
    return {};
}

PngWriteLayout FindPngWriteLayout(vex::PixelFormat format)
{
    // Such a format is refused before the id search, even when its id has a row in kWriteRules.
    if (format.IsLcmsOnly())
        return {};
    for (const WriteRule& rule : kWriteRules) {
        if (!format.IsId(rule.formatId))
            continue;
        PngWriteLayout layout;
        layout.valid = true;
        layout.colorType = rule.colorType;
        // The depth comes from the format: kPixelBGRA16 is written as 16-bit RGB_ALPHA with bgr
        // and swap16 both set.
        layout.bitDepth = format.GetBitsPerChannel();
        layout.packSwap = rule.packSwap;
        layout.bgr = rule.bgr;
        layout.swap16 = layout.bitDepth == 16;
        return layout;
    }
    // The default layout has valid false, which the encoder turns into "Unknown image type".
    return {};
}

const vex::PixelFormat* PngEncoderFormats()
{
    return kEncoderFormats;
}

int PngEncoderFormatCount()
{
    return static_cast<int>(std::size(kEncoderFormats));
}
