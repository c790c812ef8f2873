#include "imagecodec/tifcodec/tifflayout.h"

namespace {

constexpr uint16_t kMinIsWhite = 0;
constexpr uint16_t kMinIsBlack = 1;
constexpr uint16_t kRgb = 2;
constexpr uint16_t kSeparated = 5;
constexpr uint16_t kCieLab = 8;

constexpr uint16_t kSampleUnsigned = 1;
constexpr uint16_t kSampleFloat = 3;
constexpr uint16_t kSampleVoid = 4;

constexpr uint32_t kLcmsGrey32 = 0x3000c;  // one grey channel of 4 bytes
constexpr uint32_t kLcmsRgb = 0x40018;     // three RGB channels, plus the bytes per channel

}  // namespace

vex::PixelFormat TiffLab8Format()
{
    return vex::PixelFormat::FromLcmsType(0xa0019);
}

vex::PixelFormat TiffLab16Format()
{
    return vex::PixelFormat::FromLcmsType(0xa001a);
}

TiffLayout ChooseTiffLayout(const TiffLayoutTags& tags)
{
    TiffLayout layout;
    const int samples = tags.samplesPerPixel;
    const int extras = tags.extraSamples;
    const int bits = tags.bitsPerSample;
    const uint16_t sampleFormat = tags.sampleFormat == kSampleVoid ? kSampleUnsigned : tags.sampleFormat;
    const uint16_t photometric = tags.photometric;
    if (samples < 1 || extras > samples)
        return layout;
    const int colour = samples - extras;

    // Floating-point samples are only understood as 32-bit grey; read as
    // integers they would give nonsense, and libtiff's RGBA reader refuses them.
    if (sampleFormat == kSampleFloat) {
        if (colour == 1 && extras == 0 && bits == 32 &&
            (photometric == kMinIsBlack || photometric == kMinIsWhite)) {
            layout.route = TiffRoute::Direct;
            layout.format = vex::PixelFormat(vex::kPixelGrey16);
            layout.copySamples = 1;
            layout.floatGrey = true;
        }
        return layout;
    }

    vex::PixelFormat format;
    if (colour == 1 && (photometric == kMinIsWhite || photometric == kMinIsBlack)) {
        switch (bits) {
        case 1:
            format = vex::kPixelGrey1;
            break;
        case 4:
            format = vex::kPixelGrey4;
            break;
        case 8:
            format = extras == 1 ? vex::kPixelGreyAlpha8 : vex::kPixelGrey8;
            break;
        case 16:
            format = extras == 1 ? vex::kPixelGreyAlpha16 : vex::kPixelGrey16;
            break;
        case 32:
            if (extras == 0 && sampleFormat == kSampleUnsigned)
                format = vex::PixelFormat::FromLcmsType(kLcmsGrey32);
            break;
        default:
            break;
        }
    } else if (colour == 4 && photometric == kSeparated) {
        if (bits == 8)
            format = vex::kPixelCMYK8;
        else if (bits == 16)
            format = vex::kPixelCMYK16;
    } else if ((colour == 3 || colour == 4) && photometric == kRgb) {
        const bool fourth = (colour == 3 && extras == 1) || (colour == 4 && extras == 0);
        if (bits == 8)
            format = fourth ? vex::kPixelBGRA8 : vex::kPixelRGB8;
        else if (bits == 16)
            format = fourth ? vex::kPixelBGRA16 : vex::kPixelRGB16;
        else if ((bits == 24 || bits == 32) && extras == 0 && colour == 3)
            format = vex::PixelFormat::FromLcmsType(kLcmsRgb + static_cast<uint32_t>(bits / 8));
    } else if (colour == 3 && photometric == kCieLab) {
        if (bits == 8)
            format = TiffLab8Format();
        else if (bits == 16)
            format = TiffLab16Format();
    }

    // Layouts of 8 bits without a format of ours (palettes, YCbCr, ...), and
    // 16-bit RGB ones, are left to libtiff's RGBA reader. Separate planes of
    // a layout we have a format for are read directly, plane by plane: the
    // RGBA reader would drop the alpha (after multiplying the colours by it)
    // and the depth of 16-bit RGB.
    const bool rgbaDepth = bits == 8 || (bits == 16 && photometric == kRgb);
    if (!format.IsValid() && rgbaDepth) {
        layout.route = TiffRoute::Rgba;
        layout.format = vex::kPixelRGB8;
        return layout;
    }
    if (!format.IsValid())
        return layout;

    // The copy takes the format's samples from the front of every pixel and
    // drops the rest as extra samples. The colour samples must all be among
    // those taken (an RGB pixel with a fourth colour sample and extra samples
    // besides is not understood), and sub-byte pixels cannot skip anything.
    const int taken = format.GetSamplesPerPixel();
    if (taken < colour || taken > samples)
        return layout;
    if (bits < 8 && samples != 1)
        return layout;
    layout.route = TiffRoute::Direct;
    layout.format = format;
    layout.copySamples = taken;
    layout.planes = tags.planarConfig == 2 ? taken : 1;
    return layout;
}
