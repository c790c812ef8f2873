#pragma once
// How the one scan of a baseline file is laid out: the blocks of an MCU, the
// component each belongs to and the Huffman codes of each component.
#include <array>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "imagecodec/jpgcodec/jpghuffcoder.h"

struct JpgScanLayout {
    int blocksInMcu = 0;
    // For each block of an MCU, its component's place in the scan.
    std::array<int, C_MAX_BLOCKS_IN_MCU> membership{};
    int componentsInScan = 0;
    std::array<JpgHuffCodes, MAX_COMPS_IN_SCAN> dcCodes{};
    std::array<JpgHuffCodes, MAX_COMPS_IN_SCAN> acCodes{};
    // An MCU of flat blocks, each predicted exactly: its length in bits, and
    // whether its last bit is 0 (so that the library's 1-bit fill after it
    // can be told apart).
    int flatMcuBits = 0;
    bool flatMcuEndsWithZero = false;
    // Pixels an MCU covers.
    int mcuWidth = 8;
    int mcuHeight = 8;
};

// Reads the layout from a compressor whose jpeg_start_compress has run.
JpgScanLayout ReadJpgScanLayout(j_compress_ptr cinfo);
