#pragma once
// The line cache: rows of the oriented source (cropped, mirrored, turned and
// converted to the record's display format), filled on demand and kept by
// line number. Line y lives in slot y mod (number of lines); only the span of
// a line that was asked for is filled, and a line is extended by the missing
// columns only.
#include <array>
#include <cstdint>
#include <memory>

#include "common/source/imagecache.h"
#include "vex/geometry.h"
#include "vex/memory.h"
#include "vex/pixelformat.h"

class SourceImage;

// Which oriented picture the cached lines show: the record's file, its
// crop and orientation. Two records with the same display format must not
// share lines.
struct LineCacheOwner {
    wxString fileName;
    FileStamp stamp;
    int orientation = 0;
    vex::IntRect crop;

    bool operator==(const LineCacheOwner& other) const = default;
};

// A span of one oriented row.
struct LineRequest {
    int32_t x = 0;
    int32_t y = 0;
    int32_t count = 0;
};

class CacheInfo {
public:
    virtual ~CacheInfo();
    virtual void Reset() = 0;
    // Takes a request into the entry. Narrows the request to the columns
    // that must be read and answers whether anything must be read;
    // `extended` is set when the whole request must be read afterwards too.
    virtual bool Merge(LineRequest& request, bool& extended) = 0;
};

class LineCacheInfo : public CacheInfo {
public:
    static constexpr uint32_t kNoLine = 0xFFFFFFFF;

    void Reset() override;
    bool Merge(LineRequest& request, bool& extended) override;

    uint8_t* data = nullptr;  // into the cache's buffer
    uint32_t first = 0;       // first cached column
    uint32_t line = kNoLine;
    uint32_t count = 0;  // cached columns
};

class LineOrBlockCache : public Cache {
public:
    uint32_t GetCount() const override { return lines_; }

    virtual LineCacheInfo& FindSlot(const LineRequest& request) = 0;
    virtual uint32_t GetBytesPerLine() const = 0;
    virtual uint32_t GetMaxLines() const = 0;
    // Reads the request's columns into the entry's line; null when its pixels
    // will never come (rows whose decode failed).
    virtual uint8_t* FillLine(SourceImage& record, LineCacheInfo& entry, const LineRequest& request) = 0;
    virtual uint8_t* GetLine(SourceImage& record, const LineRequest& request);
    virtual LineCacheInfo& GetEntry(uint32_t index) = 0;

    const vex::PixelFormat& GetFormat() const { return format_; }
    uint32_t GetLineWidth() const { return width_; }

protected:
    vex::PixelFormat format_;
    vex::MemArray<uint8_t> buffer_;  // MemAlloc: large, and filled line by line
    uint32_t width_ = 0;
    uint32_t lines_ = 0;
    uint32_t bitsPerPixel_ = 0;
};

class LineCache : public LineOrBlockCache {
public:
    static constexpr uint32_t kMaxLines = 4096;
    static constexpr uint32_t kDefaultBudget = 0x400000;  // 4 MiB

    LineCache();

    // Sets the cache up for rows of `width` pixels (0: keep the width) in
    // `format`, within `budget` bytes (0: keep the budget), and empties it.
    // An invalid format frees the lines. False, with no lines, when the width
    // is 0 or the lines cannot be allocated.
    bool Setup(uint32_t width, const vex::PixelFormat& format, uint32_t budget);

    LineCacheInfo& FindSlot(const LineRequest& request) override;
    uint32_t GetBytesPerLine() const override;
    uint32_t GetMaxLines() const override { return kMaxLines; }
    uint8_t* FillLine(SourceImage& record, LineCacheInfo& entry, const LineRequest& request) override;
    // The request's pixels, reading what is not cached yet; null when the
    // cache has no lines or the span lies outside the line.
    uint8_t* GetLine(SourceImage& record, const LineRequest& request) override;
    LineCacheInfo& GetEntry(uint32_t index) override { return entries_[index]; }

    // Set by the record the cache was last set up for.
    void SetOwner(const LineCacheOwner& owner) { owner_ = owner; }
    const LineCacheOwner& GetOwner() const { return owner_; }

private:
    LineCacheOwner owner_;
    std::array<LineCacheInfo, kMaxLines> entries_;
};
