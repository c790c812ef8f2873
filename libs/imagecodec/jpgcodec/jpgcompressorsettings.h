#pragma once
// What a compressor is set up with. The file's compressor and the private
// ones that code strips of the same image share it, so that both quantise
// and code alike.
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

struct JpgCompressorSettings {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 1;  // 1 grey, 3 RGB, 4 CMYK (stored inverted)
    J_COLOR_SPACE colorSpace = JCS_GRAYSCALE;
    int quality = 100;
};

// The library's defaults for the colour space (4:2:0 YCbCr for RGB, no
// restart markers, standard Huffman tables) with baseline quantisation
// tables of the quality.
void ApplyJpgCompressorSettings(j_compress_ptr cinfo, const JpgCompressorSettings& settings);
