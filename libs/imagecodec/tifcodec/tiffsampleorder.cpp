/*
 * Puts rows read from a TIFF into the sample order and encoding the native formats expect, in
 * place. BGRA pixels of 8 or 16 bits get their first and third samples swapped, and CIELab rows
 * get a and b shifted by half their range; any other format is left as read.
 */
#include "imagecodec/tifcodec/tiffsampleorder.h"

#include <utility>

#include "imagecodec/tifcodec/tifflayout.h"

namespace {

template <typename Sample> void SwapFirstAndThird(uint8_t* data, uint32_t width)
{
    auto* p = reinterpret_cast<Sample*>(data);
    // Four samples per pixel, whatever the sample size.
    for (uint32_t x = 0; x < width; ++x, p += 4)
        std::swap(p[0], p[2]);
}

// Adding half the range twice gives the value back (modulo the sample size).
template <typename Sample> void OffsetAb(uint8_t* data, uint32_t width, Sample offset)
{
    auto* p = reinterpret_cast<Sample*>(data);
    // The stored 255 (a of -1) plus 128 becomes 127, just below the middle value 128.
    for (uint32_t x = 0; x < width; ++x, p += 3) {
        p[1] = static_cast<Sample>(p[1] + offset);
        p[2] = static_cast<Sample>(p[2] + offset);
    }
}

}  // namespace

void SwapTiffSampleOrder(vex::PixelFormat format, uint8_t* row, uint32_t width)
{
    if (format.IsId(vex::kPixelBGRA8))
        SwapFirstAndThird<uint8_t>(row, width);
    else if (format.IsId(vex::kPixelBGRA16))
        SwapFirstAndThird<uint16_t>(row, width);
    else if (format.IsEqual(TiffLab8Format()))
        OffsetAb<uint8_t>(row, width, 128);
    else if (format.IsEqual(TiffLab16Format()))
        OffsetAb<uint16_t>(row, width, 32768);
}
