#pragma once
// Small functions the codecs share.
#include <cstddef>
#include <cstdint>

#include "vex/pixelformat.h"

// The supported format closest to `wanted`: an exact match first, otherwise
// the lowest cost, where a change of colour model costs far more than a
// change of depth and a reduction of depth more than an increase. A list of
// one invalid format accepts anything.
vex::PixelFormat ChooseNearestFormat(const vex::PixelFormat* formats, int count, vex::PixelFormat wanted);

// Reverses the order of the 1-, 2- or 4-bit pixels inside every byte (files
// store the first pixel in the high bits, our layouts in the low bits), then
// inverts all bits when `invert` is set.
void ReverseSubBytePixels(uint8_t* bytes, size_t count, int bitsPerPixel, bool invert);

// Whether decoders may report CMYK and Lab layouts as they are and encoders
// may choose them. Off: such images are read as RGB of the same depth.
bool IsCmykLabEnabled();
void SetCmykLabEnabled(bool enabled);
