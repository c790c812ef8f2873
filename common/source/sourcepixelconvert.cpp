/*
 * Converts runs of pixels, taking a plain sample swap for B, G, R to R, G, B and back, at 8 or 16
 * bits per sample, and handing every other pair to vex::ConvertPixels. IsDirectReorder picks the
 * path, and ConvertSourcePixels then chooses the sample width from the source's bits per channel.
 */
#include "common/source/sourcepixelconvert.h"

#include <cstring>

#include "vex/pixelconvert.h"

namespace {

bool IsFormat(const vex::PixelFormat& format, vex::PixelFormatId id)
{
    return format.IsEqual(vex::PixelFormat(id));
}

// Three samples per pixel, first and last exchanged.
template <typename Sample>
void SwapOuterSamples(const std::uint8_t* source, std::uint8_t* destination, int count)
{
    // Each pixel is read whole into `in` before `out` is written, so source and destination may be
    // the same buffer, and memcpy needs no alignment for 16-bit samples. For example, two RGB16
    // pixels advance 6 bytes each, covering 12 bytes.
    for (int i = 0; i < count; ++i, source += 3 * sizeof(Sample), destination += 3 * sizeof(Sample)) {
        Sample in[3];
        std::memcpy(in, source, sizeof in);
        const Sample out[3] = {in[2], in[1], in[0]};
        std::memcpy(destination, out, sizeof out);
    }
}

}  // namespace

bool IsDirectReorder(const vex::PixelFormat& sourceFormat, const vex::PixelFormat& destinationFormat)
{
    // Only three-sample layouts without alpha: the general path leaves an
    // alpha or padding sample to its own rules.
    const bool bytes =
        (IsFormat(sourceFormat, vex::kPixelBGR8) && IsFormat(destinationFormat, vex::kPixelRGB8)) ||
        (IsFormat(sourceFormat, vex::kPixelRGB8) && IsFormat(destinationFormat, vex::kPixelBGR8));
    const bool words =
        (IsFormat(sourceFormat, vex::kPixelBGR16) && IsFormat(destinationFormat, vex::kPixelRGB16)) ||
        (IsFormat(sourceFormat, vex::kPixelRGB16) && IsFormat(destinationFormat, vex::kPixelBGR16));
    return bytes || words;
}

bool ConvertSourcePixels(const vex::PixelFormat& sourceFormat, const std::uint8_t* source,
                         std::uint8_t* destination, const vex::PixelFormat& destinationFormat, int count)
{
    if (count > 0 && IsDirectReorder(sourceFormat, destinationFormat)) {
        // Only the 8- and 16-bit pairs pass IsDirectReorder, so any width other than 16 here means
        // byte samples.
        if (sourceFormat.GetBitsPerChannel() == 16)
            SwapOuterSamples<std::uint16_t>(source, destination, count);
        else
            SwapOuterSamples<std::uint8_t>(source, destination, count);
        return true;
    }
    return vex::ConvertPixels(sourceFormat, source, destination, destinationFormat, false, count, true);
}
