#pragma once
// Which pixel format a TIFF directory's sample layout is read as, and how.
#include <cstdint>

#include "vex/pixelformat.h"

struct TiffLayoutTags {
    uint16_t photometric = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t extraSamples = 0;  // count of ExtraSamples values
    uint16_t bitsPerSample = 1;
    uint16_t sampleFormat = 1;  // 4 (void) counts as 1
    uint16_t planarConfig = 1;
};

enum class TiffRoute {
    Refused,  // "Unknown image type"
    Direct,   // stored rows copied into the native format
    Rgba,     // libtiff's RGBA reader, delivered as 24-bit RGB
};

struct TiffLayout {
    TiffRoute route = TiffRoute::Refused;
    vex::PixelFormat format;  // the native format (RGB for the RGBA route)
    // Direct route: samples copied from each stored pixel; the rest of the
    // pixel's samples are extra samples that are dropped.
    int copySamples = 0;
    // Direct route: separate planes that must be read (1 for contiguous rows).
    int planes = 1;
    // 32-bit floating-point grey, scaled into 16-bit grey.
    bool floatGrey = false;
};

// The CIELab layouts TIFF stores, as Little CMS words (L, a, b of 1 or 2 bytes).
vex::PixelFormat TiffLab8Format();
vex::PixelFormat TiffLab16Format();

TiffLayout ChooseTiffLayout(const TiffLayoutTags& tags);
