/*
 * Builds BMP files byte by byte from a struct of header fields, so tests can make valid files and
 * files with chosen defects. BmpFields starts as a 1×1, 24-bit image with a 40-byte info header.
 * BuildBmp writes the 14-byte file header, the info header, any masks, the palette, zero padding
 * or a cut at the data offset, and then the pixel bytes exactly as given, with no row padding
 * added. BmpRobustnessFixtures combines the shortcut builders into one small file per layout.
 */
#pragma once
// Hand-made BMP files for the tests.
#include <cstdint>
#include <vector>

#include "codec_test_support.h"

namespace codectest {

struct BmpFields {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t pixelsPerMetre = 2835;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // written right after the info header
    Bytes palette;                // raw entry bytes
    Bytes pixels;                 // raw pixel data
    int64_t dataOffset = -1;      // -1: right after the palette
};

inline Bytes BuildBmp(const BmpFields& s)
{
    // With the defaults this is 14 + 40 = 54; a 56-byte header with four masks gives 14 + 56 + 16
    // = 86.
    const uint32_t offset =
        s.dataOffset >= 0 ? static_cast<uint32_t>(s.dataOffset)
                          : static_cast<uint32_t>(14 + s.headerSize + 4 * s.masks.size() + s.palette.size());
    ByteWriter w;
    w.u8('B')
        .u8('M')
        .le32(offset + static_cast<uint32_t>(s.pixels.size()))
        .le32(0)
        .le32(offset)
        .le32(s.headerSize);
    // The 12-byte header keeps width and height in 16 bits, so only their low halves are written.
    if (s.headerSize == 12) {
        w.le16(static_cast<unsigned>(s.width))
            .le16(static_cast<unsigned>(s.height))
            .le16(s.planes)
            .le16(s.bits);
    } else {
        // Every other header size gets the 40-byte layout; for a 56-byte header the four masks
        // supply the last 16 bytes, and with fewer masks the header comes out short.
        w.le32(static_cast<uint32_t>(s.width))
            .le32(static_cast<uint32_t>(s.height))
            .le16(s.planes)
            .le16(s.bits);
        w.le32(s.compression).le32(static_cast<uint32_t>(s.pixels.size()));
        w.le32(s.pixelsPerMetre).le32(s.pixelsPerMetre).le32(s.colorsUsed).le32(0);
    }
    for (uint32_t m : s.masks)
        w.le32(m);
    w.raw(s.palette);
    // Pads with zeros up to the offset, or cuts bytes already written when the offset is smaller.
    w.bytes.resize(offset, 0);
    w.raw(s.pixels);
    return w.bytes;
}

// 256 four-byte entries i, i, i, 0.
inline Bytes GreyRampPalette()
{
    Bytes p;
    for (int i = 0; i < 256; ++i)
        p.insert(p.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return p;
}

// A bitmap of this size, depth and pixel data; every other field at its default.
inline BmpFields BmpImage(int32_t width, int32_t height, uint16_t bits, Bytes pixels)
{
    BmpFields s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.pixels = std::move(pixels);
    return s;
}

// Small valid files of many layouts, the seeds of the robustness test.
inline std::vector<Bytes> BmpRobustnessFixtures()
{
    std::vector<Bytes> files;
    // Three 24-bit pixels are 9 bytes, padded to 12 per row; two rows make 24.
    files.push_back(BuildBmp(BmpImage(3, 2, 24, Bytes(24, 0x5A))));
    files.push_back(BuildBmp(BmpImage(3, -2, 24, Bytes(24, 0x5A))));  // top-down

    BmpFields one = BmpImage(9, 2, 1, {0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0});
    one.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    files.push_back(BuildBmp(one));

    BmpFields four = BmpImage(3, 2, 4, {0x12, 0x30, 0, 0, 0x21, 0x00, 0, 0});
    four.colorsUsed = 3;
    four.palette = Bytes(12, 0x33);
    files.push_back(BuildBmp(four));

    BmpFields rle = BmpImage(4, 3, 8, {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 0, 2, 1, 1, 7, 0, 1});
    rle.compression = 1;
    rle.palette = GreyRampPalette();
    files.push_back(BuildBmp(rle));

    // A 12-byte header takes 3-byte palette entries: 256 of them are 768 bytes.
    BmpFields core = BmpImage(2, 2, 8, {0, 1, 0, 0, 2, 3, 0, 0});
    core.headerSize = 12;
    core.palette = Bytes(768, 0x44);
    files.push_back(BuildBmp(core));

    BmpFields masks = BmpImage(2, 2, 16, {1, 2, 3, 4, 5, 6, 7, 8});
    masks.headerSize = 56;
    masks.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    files.push_back(BuildBmp(masks));

    files.push_back(BuildBmp(BmpImage(2, 2, 32, {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})));
    return files;
}

}  // namespace codectest
