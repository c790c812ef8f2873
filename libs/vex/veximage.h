#pragma once
// VexImage: a raster image in memory, either in a buffer it owns or as a view
// of pixels that belong to someone else, and the library's row copy and value
// fills.
//
// Row r starts at GetFirstRow() + r x GetStride(); the stride is negative when
// rows run upward in memory. A stride of 0 passed to any operation means the
// default for the width and format (DefaultStride).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vex/drawscaled.h"
#include "vex/geometry.h"
#include "vex/memory.h"
#include "vex/pixelformat.h"

namespace vex {

// Copies `rowBytes` from each of `rows` rows; the strides may be negative.
void CopyRows(void* destination, const void* source, size_t rowBytes, int rows, ptrdiff_t destinationStride,
              ptrdiff_t sourceStride);
// Fill `count` values: 16-bit, 3-byte (the low three bytes of value, low byte
// first), 32-bit, 6-byte (low32 then high16) and 8-byte (low32 then high32).
void Fill16(void* p, uint16_t value, size_t count);
void Fill24(void* p, uint32_t value, size_t count);
void Fill32(void* p, uint32_t value, size_t count);
void Fill48(void* p, uint32_t low32, uint16_t high16, size_t count);
void Fill64(void* p, uint32_t low32, uint32_t high32, size_t count);

class VexImage {
public:
    // An empty image of "32 bit RGB".
    VexImage();
    explicit VexImage(const PixelFormat& format);
    // An owning image; check HasPixels() for allocation failure.
    VexImage(int width, int height, PixelFormat format, int stride = 0);
    // A view of foreign pixels.
    VexImage(void* firstRow, int width, int height, PixelFormat format, int stride = 0);
    // An independent copy when `copy` is set, else a view of the same pixels.
    VexImage(const VexImage& other, bool copy);
    VexImage(const VexImage&) = delete;
    VexImage& operator=(const VexImage&) = delete;
    // Moving hands over the pixels (owned or viewed); the source becomes empty.
    VexImage(VexImage&& other) noexcept;
    VexImage& operator=(VexImage&& other) noexcept;
    virtual ~VexImage();

    // A new owning image, or null when the pixels cannot be allocated.
    static std::unique_ptr<VexImage> New(int width, int height, PixelFormat format, int stride = 0);

    // Makes the image own a block of |stride| x height bytes (contents
    // undefined). A block of the same size is kept. False when the size is
    // negative, too large or cannot be allocated; the image is then empty.
    bool Create(int width, int height, PixelFormat format, int stride = 0);
    bool SetSize(int width, int height, int stride = 0) { return Create(width, height, format_, stride); }
    // Becomes a view of foreign pixels (`firstRow` is row 0).
    void Attach(void* firstRow, int width, int height, PixelFormat format, int stride = 0);
    void View(const VexImage& other);
    // A view of a rectangle of another image; the rectangle must lie inside it
    // and, below 8 bits per pixel, start on a byte.
    void ViewRect(const VexImage& other, int x, int y, int width, int height);
    // A view becomes an owning copy with the given stride; otherwise nothing.
    bool MakeOwned(int stride = 0);
    bool CreateCopyOf(const void* pixels, int width, int height, PixelFormat format, int pixelStride,
                      int newStride);
    // An independent copy with the default stride.
    bool Copy(const VexImage& other);
    // Back to no pixels (size 0 x 0), keeping the format.
    void Reset();

    // Bytes per row for a width: whole bytes below 8 bits per pixel, else a
    // multiple of 4. 0 when the row would not fit an int.
    static int DefaultStride(int width, const PixelFormat& format);
    // Pixel bytes of one row, without padding.
    int GetBytesPerLine() const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetStride() const { return stride_; }
    const PixelFormat& GetFormat() const { return format_; }
    uint8_t* GetFirstRow() const { return firstRow_; }
    uint8_t* GetRow(int y) const { return firstRow_ + static_cast<ptrdiff_t>(y) * stride_; }
    bool HasPixels() const { return firstRow_ != nullptr && width_ > 0 && height_ > 0; }
    bool OwnsPixels() const { return owned_ != nullptr; }

    // ---- Single pixels. Reads clamp (or wrap with kDrawWrap) coordinates
    // outside the image; writes skip them (or wrap).
    void ClampOrWrap(int& x, int& y, DrawFlags flags) const;
    bool MapInside(int& x, int& y, DrawFlags flags) const;
    // The raw value for 1, 2, 4, 8, 16, 24 and 32 bits per pixel.
    uint32_t GetPixel(int x, int y, DrawFlags flags = 0) const;
    void SetPixel(int x, int y, uint32_t value, DrawFlags flags = 0);
    // Raw values of 6 and 8 bytes (16-bit channels); smaller formats as GetPixel.
    uint64_t GetPixel64(int x, int y, DrawFlags flags = 0) const;
    // Formats up to 4 bytes take the value as 16-bit-channel ARGB (id 27).
    void SetPixel64(int x, int y, uint64_t value, DrawFlags flags = 0);
    uint32_t GetPixelARGB(int x, int y, DrawFlags flags = 0) const;
    void SetPixelARGB(int x, int y, uint32_t argb);

    // ---- Sampling (positions in 16.16).
    // Kernel weight for a signed 16.16 distance, 16384 = 1.0.
    static int ResampleWeight(int offset, DrawFlags flags);
    uint32_t SampleARGB(int64_t x, int64_t y, DrawFlags flags) const;
    uint32_t SamplePixel(int64_t x, int64_t y, DrawFlags flags) const;
    uint64_t Sample64(int64_t x, int64_t y, DrawFlags flags) const;
    // Average of an area given in 1/1024 pixel, as ARGB.
    uint32_t AverageArea(int64_t x, int64_t y, int64_t width, int64_t height) const;

    // ---- Drawing into this image.
    void BlendPixelARGB(int x, int y, uint32_t argb, DrawFlags flags);
    void BlendPixel(int x, int y, uint32_t packed, DrawFlags flags);
    void BlendPixel64(int x, int y, uint64_t value, DrawFlags flags);
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb, DrawFlags flags);
    void DrawRect(int x, int y, int width, int height, uint32_t argb, DrawFlags flags);
    void DrawHorizontalLine(int x0, int x1, int y, uint32_t argb, DrawFlags flags);
    void DrawVerticalLine(int x, int y0, int y1, uint32_t argb, DrawFlags flags);

    // ---- Drawing this image into another.
    // Unscaled copy of a rectangle of this image (which must lie inside it)
    // to (x, y) of the destination, clipped to the destination.
    void BlitRect(const IntRect& source, VexImage& destination, int x, int y, DrawFlags flags) const;
    void Blit(VexImage& destination, int x, int y, DrawFlags flags) const;
    // The source rectangle (pixels with fractions) drawn into the destination
    // rectangle: enlarged with the kernel of the flags, reduced by averaging.
    void DrawScaled(const FloatRect& source, VexImage& destination, int x, int y, int width, int height,
                    DrawFlags flags) const;
    void DrawAllScaled(VexImage& destination, int x, int y, int width, int height, DrawFlags flags) const;
    void DrawInterpolated(const FloatRect& source, VexImage& destination, int x, int y, int width, int height,
                          DrawFlags flags) const;

private:
    uint64_t AreaSumRow(int64_t x, int64_t width, int row, uint64_t sums[4]) const;
    bool ReduceByPowerOfTwo(const FloatRect& source, VexImage& destination, int x, int y, int width,
                            int height, DrawFlags flags) const;
    void FillRect(int x, int y, int width, int height, uint32_t argb, DrawFlags flags);

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    uint8_t* firstRow_ = nullptr;
    PixelFormat format_{kPixelBGRX8};
    std::unique_ptr<uint8_t, MemDeleter> owned_;  // the block this image allocated
    size_t ownedBytes_ = 0;
};

// Deletes the image a variable points to and clears the variable.
inline void DeleteImage(VexImage*& image)
{
    delete image;
    image = nullptr;
}

}  // namespace vex
