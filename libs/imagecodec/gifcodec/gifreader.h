#pragma once
// Walks a GIF file: header, colour tables, extensions and images.
#include "imagecodec/gifcodec/gifframe.h"
#include "imagecodec/gifcodec/giflzw.h"

namespace vex {
class VexFile;
}

// Whether the three bytes at the file's position are "GIF" (any version
// follows). The position is restored either way.
bool GifTestSignature(vex::VexFile* file);

// Reads the file from its current position through `context.reader` and
// decodes the first image; later images are skipped up to the trailer.
// On success the context is marked decoded and its first frame is current;
// on failure every frame is freed.
GifResult GifReadImage(GifContext& context);
