#pragma once
// Conversion of pixels between any two PixelFormats.
//
// Runs of pixels go through ConvertPixels: equal layouts are copied, common
// 8/16-bit pairs take hand-written paths, layouts described by Little CMS
// words go through Little CMS, CMYK to and from the RGB layouts has its own
// row loops, and everything else falls back to converting pixel by pixel
// through image views. Single pixels travel as 32-bit ARGB
// words 0xAARRGGBB or, above 32 bits per pixel, as 64-bit words with 16-bit
// channels (B in bits 0-15, G 16-31, R 32-47, A 48-63).
#include <cstdint>

#include "vex/pixelformat.h"

namespace vex {

class VexThreadLock;

// Converts `count` packed pixels from `source` into `destination`. The alpha
// flag does not change the result. Without `fallback` the pixel-by-pixel path
// is not taken and pairs that need it write nothing. Returns false, having
// written nothing, when the formats are invalid or no path can convert them.
bool ConvertPixels(const PixelFormat& sourceFormat, const void* source, void* destination,
                   const PixelFormat& destinationFormat, bool alpha, int count, bool fallback);

// ConvertPixels with a palette: paletted indices are first expanded through
// `palette` (ARGB words; `paletteCount` entries, 0 meaning 2^bits per pixel).
// Indices beyond the palette read as opaque black.
bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& sourceFormat,
                     const PixelFormat& destinationFormat, bool alpha, int count,
                     const uint32_t* palette = nullptr, int paletteCount = 0);

// Single packed pixels of up to 32 bits <-> ARGB. Palette ids read as grey.
uint32_t ConvertPackedToARGB(uint32_t packed, const PixelFormat& format);
uint32_t ConvertARGBToPacked(uint32_t argb, const PixelFormat& format);
// Any built-in format to any other through 16-bit channels.
uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& sourceFormat,
                           const PixelFormat& destinationFormat);

// Serialises every conversion between two different formats, and with it the
// one cached Little CMS transform.
VexThreadLock& GlobalLcmsLock();
// Frees the cached Little CMS transform; also runs at exit.
void FreeCachedLcmsTransform();
// How many Little CMS transforms were built since start; lets tests check
// that the cache is reused.
uint64_t LcmsTransformBuildCount();

}  // namespace vex
