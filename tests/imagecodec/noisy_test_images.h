#pragma once
// Images of noise, which no codec compresses much: their files are large
// compared to the buffers decoders read ahead into, and a part of such a
// file holds about that part of the pixels.
#include <cstdint>
#include <vector>

#include "codec_test_support.h"
#include "gif_test_files.h"

namespace codectest {

// Rows of 24-bit B, G, R noise.
inline std::vector<Bytes> NoisyRows(int width, int height, uint32_t seed)
{
    std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(3 * static_cast<size_t>(width)));
    uint32_t state = seed;
    for (Bytes& row : rows)
        for (uint8_t& value : row) {
            state = state * 1103515245u + 12345u;
            value = static_cast<uint8_t>(state >> 23);
        }
    return rows;
}

// The codec's own encoder writes NoisyRows.
inline Bytes EncodeNoisyImage(const FormatCodec& codec, int width, int height, uint32_t seed)
{
    ImageInfo description;
    description.Set(width, height, vex::PixelFormat(vex::kPixelBGR8), 72.0, 72.0);
    Bytes file;
    EXPECT_TRUE(EncodeRows(codec, description, NoisyRows(width, height, seed), vex::PixelFormat(vex::kPixelBGR8),
                           file));
    return file;
}

// One image of noise in four colours.
inline Bytes NoisyGif(int width, int height, uint32_t seed)
{
    Bytes indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t state = seed;
    for (uint8_t& index : indices) {
        state = state * 1103515245u + 12345u;
        index = static_cast<uint8_t>(state >> 30);
    }
    GifSpec spec;
    spec.globalTable = GifFourColours();
    spec.images.push_back(GifImage(static_cast<uint16_t>(width), static_cast<uint16_t>(height), indices));
    return BuildGif(spec);
}

}  // namespace codectest
