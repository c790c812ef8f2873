#pragma once
// Converts runs of decoded source pixels into the layout the resampling reads.
//
// Most photographs decode as B, G, R bytes while the output wants R, G, B:
// a plain reordering of whole samples, which the general colour conversion
// does through a colour-management transform at many times the cost. That
// case is done here directly; every other pair goes the general way. Both
// give the same bytes.
#include <cstdint>

#include "vex/pixelformat.h"

// Converts `count` pixels from `source` (in `sourceFormat`) into
// `destination` (in `destinationFormat`). False, having written nothing,
// when no conversion between the two exists.
bool ConvertSourcePixels(const vex::PixelFormat& sourceFormat, const std::uint8_t* source,
                         std::uint8_t* destination, const vex::PixelFormat& destinationFormat, int count);

// Whether the pair is converted by the direct reordering (for tests).
bool IsDirectReorder(const vex::PixelFormat& sourceFormat, const vex::PixelFormat& destinationFormat);
