#pragma once
// The variable-length-code LZW decompression of GIF image data.
#include <cstdint>

#include "imagecodec/chunkreader.h"
#include "imagecodec/gifcodec/gifframe.h"

// Outcome of reading a GIF; the numbers are the reader's result codes.
enum class GifResult : int {
    Ok = 0,
    FormatError = 1,
    OutOfMemory = 2,
    NoTrailer = 3,
    // The image data ended before its last row: the picture is not there,
    // only part of it (or nothing but what the header claims).
    EndMissing = 4,
    // The same in a file that does not end there: the image data itself is
    // short, the file is damaged rather than cut.
    DataEndsEarly = 5,
    // The image data ended inside the last row (the last one sent, for an
    // interlaced image): the rest of that row stays at index 0.
    LastRowShort = 6,
};

// Reads the codes of one image's data, packed least significant bit first
// into sub-blocks of up to 255 bytes that end with an empty block.
class GifCodeReader {
public:
    explicit GifCodeReader(ChunkReader& reader) : reader_(reader) {}

    // The next code of `size` bits (1 to 12). When the data has run out
    // (the empty block, or the end of the file) the answer is `endCode`.
    uint32_t ReadCode(int size, uint32_t endCode);
    // Skips what is left of the data, up to and including the empty block,
    // so the blocks after the image are read from the right place even when
    // its codes ended before the data did.
    void SkipRemainingData();
    // Whether the file ended inside the data, before its empty block.
    bool FileEnded() const { return fileEnded_; }

private:
    bool NextByte(uint8_t& byte);

    ChunkReader& reader_;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    uint8_t block_[255] = {};
    uint32_t blockLength_ = 0;
    uint32_t blockPosition_ = 0;
    // The empty block was read, or the file ended.
    bool dataEnded_ = false;
    bool fileEnded_ = false;
};

// Minimum code sizes above this are refused: the codes of a larger alphabet
// would not fit the 12-bit code table.
inline constexpr int GifMaxMinimumCodeSize = 8;

// Decodes the image data into `frame.pixels` (width x height indices, already
// allocated). Interlaced images arrive in four passes of rows. Indices beyond
// width x height are dropped. Data that ends in the last row (the last one
// sent, for an interlaced image) leaves the rest of that row as it was and
// answers LastRowShort; data that ends before it answers EndMissing. Other
// answers: Ok (every pixel decoded), FormatError (a
// code that the table does not hold yet, or a minimum code size above
// GifMaxMinimumCodeSize), or OutOfMemory.
GifResult GifDecodeLzw(GifFrame& frame, bool interlaced, int minimumCodeSize, GifCodeReader& codes);
