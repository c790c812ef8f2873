#pragma once
// What the GIF reader keeps while it walks a file: the file-wide values and
// the images decoded so far.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/chunkreader.h"
#include "imagecodec/zeroedbuffer.h"

// 256 colours of three bytes R, G, B. Tables in files may be shorter; the rest
// stays zero, so an index past the colours a file gave reads black.
using GifColorTable = std::array<uint8_t, 256 * 3>;

// One image of the file, decoded into colour indices.
struct GifFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    // Values of the graphic control extension before the image; -1 when none.
    int32_t transparentIndex = -1;
    int32_t disposal = -1;
    int32_t delayMs = -1;
    // width x height indices, row after row; zero where the data ended early.
    ZeroedBuffer pixels;
    GifColorTable colorTable{};
};

struct GifContext {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // Index of the background colour; -1 until a global colour table is read.
    int32_t backgroundIndex = -1;
    // Only the first image is ever decoded: later ones are skipped.
    bool allFrames = false;
    int32_t decodedFrames = 0;
    bool decoded = false;
    std::vector<std::unique_ptr<GifFrame>> frames;
    // Index into `frames` of the image rows are handed out from.
    size_t currentFrame = 0;
    GifColorTable globalTable{};
    // The file being read; none until a header is read.
    std::unique_ptr<ChunkReader> reader;

    GifFrame* GetCurrentFrame() const
    {
        return currentFrame < frames.size() ? frames[currentFrame].get() : nullptr;
    }
};

// Frees every frame and forgets what was decoded.
void GifFreeFrames(GifContext& context);
