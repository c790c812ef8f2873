#pragma once
// One row of pixels in a stated format, either owned or borrowed from foreign
// memory, that can convert itself to another format in place.
//
// Rows are not padded: a row holds (width x bits per pixel + 7) / 8 bytes.
// A paletted row keeps its own copy of the palette so it can be expanded later.
#include <cstdint>
#include <memory>

#include "imagecodec/palette.h"
#include "imagecodec/zeroedbuffer.h"
#include "vex/pixelformat.h"

class BasicImageInfo;

class LineBuffer {
public:
    // The empty line: width 0, invalid format, no data, no palette.
    LineBuffer() = default;
    // A line that owns a row of the description's width and format.
    explicit LineBuffer(const BasicImageInfo& info);
    // A copy of `source` converted to `targetFormat` (id 0: the source's format).
    LineBuffer(const LineBuffer& source, vex::PixelFormat targetFormat);
    // See Init.
    LineBuffer(int32_t width, vex::PixelFormat format, void* data = nullptr,
               const Palette* palette = nullptr);
    ~LineBuffer() = default;

    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Sets up an empty line. With `data` the line points at it without owning
    // it; otherwise it allocates and owns a zeroed row. The palette is copied
    // only when the format is paletted. False when the row cannot be allocated
    // (the line is then empty).
    bool Init(int32_t width, vex::PixelFormat format, void* data = nullptr, const Palette* palette = nullptr);
    bool InitFromInfo(const BasicImageInfo& info);
    // Replaces this line by a copy of `source`, converted to `targetFormat`
    // unless that is id 0 or the source's own format.
    bool CopyFrom(const LineBuffer& source, vex::PixelFormat targetFormat);
    // Frees owned data and points the line at foreign memory.
    void SetData(void* data);

    vex::PixelFormat GetFormat() const { return format_; }
    int32_t GetWidth() const { return width_; }
    uint8_t* GetData() { return data_; }
    const uint8_t* GetData() const { return data_; }
    const Palette* GetPalette() const { return palette_.get(); }
    bool OwnsData() const { return !owned_.IsEmpty(); }

    uint64_t GetBytesPerLine() const { return GetBytesPerLineFor(format_); }
    uint64_t GetBytesPerLineFor(vex::PixelFormat format) const;

    // Converts the pixels to `target` into a new owned block; nothing happens
    // when the line already has that format. False when the new block cannot
    // be allocated (the line is then unchanged).
    bool ConvertTo(vex::PixelFormat target);
    // Back to the empty line, freeing what the line owns.
    void Clear();

private:
    int32_t width_ = 0;
    vex::PixelFormat format_;
    uint8_t* data_ = nullptr;
    ZeroedBuffer owned_;
    std::unique_ptr<Palette> palette_;
};
