#pragma once
// Row loops behind ConvertPixels for pairs that have no table or Little CMS
// path. Internal to the vex library and its tests: callers hold
// GlobalLcmsLock(), as ConvertPixels does around every conversion between two
// different formats.
#include <cstdint>

#include "vex/pixelformat.h"

namespace vex::detail {

// CMYK (8 or 16 bits) to and from 8/16-bit RGB, BGR, BGRX or BGRA, with the
// same arithmetic and the same bytes as the pixel-by-pixel path. Returns
// false, having written nothing, for any other pair.
bool ConvertCmykRow(const PixelFormat& sourceFormat, const uint8_t* source,
                    const PixelFormat& destinationFormat, uint8_t* destination, int count);

// The general path: every pixel read from a one-row view of the source and
// drawn into one of the destination. Slow, but it handles every pair of
// built-in formats; the row loops above must match it byte for byte.
void ConvertPixelByPixel(const PixelFormat& sourceFormat, const uint8_t* source,
                         const PixelFormat& destinationFormat, uint8_t* destination, int count);

}  // namespace vex::detail
