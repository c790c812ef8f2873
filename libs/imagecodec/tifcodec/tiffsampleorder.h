#pragma once
// The sample order TIFF stores versus the order of our pixel formats.
//
// TIFF keeps RGBA as R, G, B, A and CIELab with signed a* and b*; our formats
// hold B, G, R, A and a*, b* offset by half their range (as Little CMS wants
// them). Both changes are their own inverse, so one call serves the reader
// and the writer.
#include <cstdint>

#include "vex/pixelformat.h"

// Converts one row of `width` pixels in place; other formats stay as they are.
void SwapTiffSampleOrder(vex::PixelFormat format, uint8_t* row, uint32_t width);
