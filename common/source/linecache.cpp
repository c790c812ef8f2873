#include "common/source/linecache.h"

#include <algorithm>

#include "common/source/sourceimage.h"

CacheInfo::~CacheInfo() = default;

void LineCacheInfo::Reset()
{
    first = 0;
    count = 0;
    line = kNoLine;
}

bool LineCacheInfo::Merge(LineRequest& request, bool& extended)
{
    if (request.count <= 0)
        return false;
    // Columns as 64-bit values, so no end can wrap around.
    const int64_t s = request.x;
    const int64_t e = s + request.count - 1;
    if (line != static_cast<uint32_t>(request.y) || count == 0) {
        line = static_cast<uint32_t>(request.y);
        first = static_cast<uint32_t>(s);
        count = static_cast<uint32_t>(request.count);
        return true;
    }
    const int64_t es = first;
    const int64_t ee = es + count - 1;
    if (s >= es && e <= ee)
        return false;
    if (s < es && e > ee) {
        // Covers the span on both sides: read the left part now; the caller
        // reads the whole request afterwards.
        first = static_cast<uint32_t>(s);
        count = static_cast<uint32_t>(ee - s + 1);
        request.count = static_cast<int32_t>(es - s);
        extended = true;
        return true;
    }
    if (s > ee) {
        first = static_cast<uint32_t>(s);
        count = static_cast<uint32_t>(request.count);
        return true;
    }
    if (s < es && e >= es) {
        // Overlaps the left end.
        first = static_cast<uint32_t>(s);
        count = static_cast<uint32_t>(ee - s + 1);
        request.count = static_cast<int32_t>(es - s);
    } else if (s >= es && e > ee) {
        // Overlaps the right end.
        count = static_cast<uint32_t>(e - es + 1);
        request.x = static_cast<int32_t>(ee + 1);
        request.count = static_cast<int32_t>(e - ee);
    } else {
        // Entirely to the left: the gap up to the span is read too, so the
        // span stays one run.
        first = static_cast<uint32_t>(s);
        count = static_cast<uint32_t>(ee - s + 1);
        request.count = static_cast<int32_t>(es - s);
    }
    return request.count > 0;
}

uint8_t* LineOrBlockCache::GetLine(SourceImage&, const LineRequest&)
{
    return nullptr;
}

LineCache::LineCache()
{
    budget_ = kDefaultBudget;
}

bool LineCache::Setup(uint32_t width, const vex::PixelFormat& format, uint32_t budget)
{
    buffer_.reset();
    lines_ = 0;
    if (!format.IsValid()) {
        width_ = 0;
        return true;
    }
    if (budget != 0)
        budget_ = budget;
    format_ = format;
    bitsPerPixel_ = static_cast<uint32_t>(format.GetBitsPerPixel());
    if (width != 0)
        width_ = width;
    const uint32_t bytesPerLine = GetBytesPerLine();
    if (bytesPerLine == 0)
        return false;
    // In 64 bits: a very wide line plus the budget must not wrap around.
    const auto lines = static_cast<uint32_t>(
        std::min<uint64_t>(kMaxLines, (uint64_t{budget_} + bytesPerLine - 1) / bytesPerLine));
    buffer_.reset(static_cast<uint8_t*>(vex::MemAlloc(static_cast<size_t>(lines) * bytesPerLine)));
    if (!buffer_)
        return false;
    lines_ = lines;
    for (uint32_t i = 0; i < lines_; ++i) {
        entries_[i].Reset();
        entries_[i].data = buffer_.get() + static_cast<size_t>(i) * bytesPerLine;
    }
    return true;
}

uint32_t LineCache::GetBytesPerLine() const
{
    const uint64_t bytes = (static_cast<uint64_t>(width_) * bitsPerPixel_ + 7) / 8;
    return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

LineCacheInfo& LineCache::FindSlot(const LineRequest& request)
{
    if (lines_ == 0) {
        // Not set up: an empty entry without a line.
        current_ = 0;
        entries_[0].Reset();
        entries_[0].data = nullptr;
        return entries_[0];
    }
    const uint32_t slot = static_cast<uint32_t>(request.y) % lines_;
    current_ = slot;
    LineCacheInfo& entry = entries_[slot];
    if (entry.line != static_cast<uint32_t>(request.y)) {
        entry.data = buffer_.get() + static_cast<size_t>(slot) * GetBytesPerLine();
        entry.Reset();
    }
    return entry;
}

uint8_t* LineCache::FillLine(SourceImage& record, LineCacheInfo& entry, const LineRequest& request)
{
    if (!record.ReadTransformedLine(request.x, request.y, request.count,
                                    entry.data + static_cast<size_t>(request.x) * bitsPerPixel_ / 8))
        return nullptr;
    return entry.data;
}

uint8_t* LineCache::GetLine(SourceImage& record, const LineRequest& request)
{
    // A request past the line would write past the slot's bytes.
    if (lines_ == 0 || request.y < 0 || request.x < 0 || request.count <= 0 ||
        static_cast<int64_t>(request.x) + request.count > static_cast<int64_t>(width_))
        return nullptr;
    LineCacheInfo& entry = FindSlot(request);
    LineRequest missing = request;
    bool extended = false;
    if (entry.Merge(missing, extended)) {
        // A line whose pixels will never come is no line: it is not kept.
        if (FillLine(record, entry, missing) == nullptr ||
            (extended && FillLine(record, entry, request) == nullptr)) {
            entry.Reset();
            return nullptr;
        }
        if (extended) {
            // The whole request is in the line now.
            entry.first = static_cast<uint32_t>(request.x);
            entry.count = static_cast<uint32_t>(request.count);
        }
    }
    return entry.data + static_cast<size_t>(request.x) * bitsPerPixel_ / 8;
}
