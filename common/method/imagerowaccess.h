#pragma once
// Row-level access to an image region with 16 bits per channel: the part of an
// image accessor that the unsharp mask and the preview cache use. Rows are in
// the accessor's working format, `width` pixels of whole 16-bit samples
// packed one after the other.
//
// An image accessor implements this; tests implement it over a plain buffer.
#include <cstdint>

#include "vex/pixelformat.h"

class ImageRowAccess {
public:
    virtual ~ImageRowAccess() = default;

    // The format of the rows read and written.
    virtual vex::PixelFormat GetWorkingFormat() const = 0;

    // Reads `width` pixels of row y from column x into out. context names the
    // caller, for accessors that keep per-caller state.
    virtual void ReadRows(int x, int y, int width, uint16_t* out, void* context) = 0;

    // Writes `width` pixels of row y from column x.
    virtual void WriteRows(int x, int y, int width, const uint16_t* data, void* context) = 0;
};
