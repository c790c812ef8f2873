#pragma once
// Destination accessors: rows of the resampled image, in the working format,
// converted into the job's output row and handed to its encoder.
#include <cstdint>

#include "common/method/imageaccessorbase.h"

namespace vex {
class VexImage;
}

class ImageAccessorDestEncoder : public ImageAccessorBase {
public:
    // target: the image the encoder writes into in memory (read back for the
    // preview cache), or null. The size is the encoder's output size, else
    // the target's.
    ImageAccessorDestEncoder(AccessorOwner* owner, FormatEncoder* encoder, vex::PixelFormat displayFormat,
                             vex::VexImage* target);

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }

    // Writes destination row y (rows always start at column 0). A row the
    // encoder refuses fails the job.
    void WriteRows(int x, int y, int width, const uint16_t* data, void* context) override;
    // Reads back what was written into the target image; zeros without one.
    void ReadRowsUnclamped(int x, int y, int width, uint16_t* out, void* context) override;

protected:
    vex::VexImage* m_target;
    int m_width = 0;
    int m_height = 0;
};

// The destination of a file: nothing can be read back.
class ImageAccessorDestSave : public ImageAccessorDestEncoder {
public:
    ImageAccessorDestSave(AccessorOwner* owner, FormatEncoder* encoder, vex::PixelFormat displayFormat)
        : ImageAccessorDestEncoder(owner, encoder, displayFormat, nullptr)
    {}

    void ReadRows(int x, int y, int width, uint16_t* out, void* context) override;
};
