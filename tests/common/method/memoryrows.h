#pragma once
// An image in memory behind the row interface of the pipeline, recording the
// rows written to it. Rows outside the image fail the test instead of being
// clamped, so code that reads or writes past its rectangle is caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/method/imagerowaccess.h"

class MemoryRows : public ImageRowAccess {
public:
    MemoryRows(int width, int height, vex::PixelFormat format)
        : width(width), height(height), format(format),
          samplesPerRow((size_t(width) * size_t(format.GetBytesPerPixel()) + 1) / 2),
          pixels(samplesPerRow * size_t(height), 0)
    {}

    vex::PixelFormat GetWorkingFormat() const override { return format; }

    void ReadRows(int x, int y, int count, uint16_t* out, void* /*context*/) override
    {
        if (!Inside(x, y, count)) {
            ADD_FAILURE() << "read outside the image: x " << x << " y " << y << " width " << count;
            return;
        }
        std::memcpy(out, At(x, y), Bytes(count));
        ++reads;
    }

    void WriteRows(int x, int y, int count, const uint16_t* data, void* /*context*/) override
    {
        writes.push_back(y);
        if (!Inside(x, y, count)) {
            ADD_FAILURE() << "write outside the image: x " << x << " y " << y << " width " << count;
            return;
        }
        std::memcpy(At(x, y), data, Bytes(count));
    }

    uint16_t* Row(int y) { return pixels.data() + samplesPerRow * size_t(y); }

    const int width;
    const int height;
    const vex::PixelFormat format;
    const size_t samplesPerRow;  // 16-bit words per row (rows of bytes are padded)
    std::vector<uint16_t> pixels;
    std::vector<int> writes;  // row numbers in the order they were written
    int reads = 0;

private:
    bool Inside(int x, int y, int count) const
    {
        return x >= 0 && count >= 0 && x + count <= width && y >= 0 && y < height;
    }
    size_t Bytes(int count) const { return size_t(count) * size_t(format.GetBytesPerPixel()); }
    uint16_t* At(int x, int y)
    {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(Row(y)) + Bytes(x));
    }
};
