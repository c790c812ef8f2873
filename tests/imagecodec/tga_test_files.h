/*
 * Builds TGA files byte by byte for the decoder tests and the robustness fixtures. TgaFields holds
 * every header field plus the ID, colour-map and pixel bytes. TgaImage and TgaColorMapped fill in
 * common layouts, callers may change any field afterwards, and BuildTga serialises the result.
 * Nothing checks that the fields agree with the byte blocks, so the same helpers build both valid
 * and malformed files.
 */
#pragma once
// Hand-made TGA files for the tests.
#include <cstdint>

#include "codec_test_support.h"

namespace codectest {

struct TgaFields {
    Bytes id;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    uint16_t firstEntry = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    Bytes map;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    Bytes pixels;
};

inline Bytes BuildTga(const TgaFields& s)
{
    ByteWriter w;
    // The 18-byte header holds, in order: ID length, map type, image type, map origin and length,
    // entry size, a zero x and y origin, width, height, depth and descriptor. The ID, map and
    // pixel bytes follow in that order.
    w.u8(static_cast<unsigned>(s.id.size())).u8(s.colorMapType).u8(s.imageType);
    w.le16(s.firstEntry).le16(s.mapLength).u8(s.mapEntryBits);
    w.le16(0).le16(0).le16(s.width).le16(s.height).u8(s.depth).u8(s.descriptor);
    w.raw(s.id).raw(s.map).raw(s.pixels);
    return w.bytes;
}

// An image without ID or colour map.
inline TgaFields TgaImage(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                          Bytes pixels)
{
    TgaFields s;
    s.imageType = type;
    s.width = width;
    s.height = height;
    s.depth = depth;
    s.descriptor = descriptor;
    s.pixels = std::move(pixels);
    return s;
}

// A one-row, top-down image with 8-bit indices into a map of `entryBits`
// entries starting at entry `first`.
inline TgaFields TgaColorMapped(uint8_t type, uint8_t entryBits, uint16_t first, Bytes map, Bytes pixels,
                                uint16_t width)
{
    TgaFields s = TgaImage(type, width, 1, 8, 0x20, std::move(pixels));
    s.colorMapType = 1;
    s.mapEntryBits = entryBits;
    s.firstEntry = first;
    // The entry count comes from the map's byte size: six bytes of 24-bit entries give 2.
    s.mapLength = static_cast<uint16_t>(map.size() / (entryBits / 8));
    s.map = std::move(map);
    return s;
}

// Small valid files of many layouts, the seeds of the robustness test.
inline std::vector<Bytes> TgaRobustnessFixtures()
{
    std::vector<Bytes> files;
    files.push_back(BuildTga(TgaImage(2, 3, 2, 24, 0, Bytes(18, 0x21))));
    files.push_back(BuildTga(TgaImage(2, 2, 2, 32, 0x28, Bytes(16, 0x80))));
    files.push_back(BuildTga(TgaImage(3, 4, 2, 8, 0x20, {1, 2, 3, 4, 5, 6, 7, 8})));
    // Run packet 0x83 fills the four-pixel first row with one pixel. Then 0x01 carries two raw
    // pixels and 0x81 repeats one pixel twice, giving eight pixels for the 4 × 2 image.
    files.push_back(
        BuildTga(TgaImage(10, 4, 2, 24, 0x30, {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x81, 1, 1, 1})));
    files.push_back(BuildTga(TgaImage(11, 3, 1, 16, 0x28, {0x82, 9, 200})));
    TgaFields mapped = TgaImage(9, 3, 2, 8, 0, {0x82, 1, 0x02, 0, 1, 2});
    mapped.colorMapType = 1;
    mapped.mapEntryBits = 32;
    mapped.firstEntry = 1;
    mapped.mapLength = 2;
    mapped.map = {1, 2, 3, 4, 5, 6, 7, 8};
    mapped.id = {'x'};
    files.push_back(BuildTga(mapped));
    return files;
}

}  // namespace codectest
