#pragma once
// How PNG colour types and bit depths map onto our pixel formats, and which
// libpng transformations make the library's rows match them byte for byte.
#include "vex/pixelformat.h"

// Reading: the format rows are delivered in and the transformations asked for.
struct PngReadLayout {
    vex::PixelFormat format;  // invalid: a combination we do not read
    bool packSwap = false;    // sub-byte pixels with the first pixel in the low bits
    bool expandPalette = false;
    bool bgr = false;         // colour channels in B, G, R order
    bool stripAlpha = false;  // drops the alpha a palette expansion adds from tRNS
    bool swap16 = false;      // 16-bit samples little-endian
};

// Writing: the PNG colour type and depth of a format and the transformations
// that turn its rows into PNG's.
struct PngWriteLayout {
    bool valid = false;
    int colorType = 0;
    int bitDepth = 0;
    bool packSwap = false;
    bool bgr = false;
    bool swap16 = false;
};

PngReadLayout FindPngReadLayout(int colorType, int bitDepth);
PngWriteLayout FindPngWriteLayout(vex::PixelFormat format);

// The formats the encoder takes, in order of preference.
const vex::PixelFormat* PngEncoderFormats();
int PngEncoderFormatCount();
