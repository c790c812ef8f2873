#include "imagecodec/gifcodec/giflzw.h"

#include <array>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kMaxCodeSize = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeSize;  // codes 0 to 4095

struct LzwTables {
    // Every string in the table is an earlier string (prefix) plus one index (suffix).
    std::array<uint16_t, kTableSize + 1> prefix;
    std::array<uint8_t, kTableSize + 1> suffix;
    // A string is unwound back to front, so it is collected here and popped.
    std::array<uint8_t, kTableSize + 1> stack;
};

// Places decoded indices row by row, in the row order of plain or interlaced images.
class PixelPlacer {
public:
    PixelPlacer(GifFrame& frame, bool interlaced)
        : pixels_(frame.pixels.GetData()), width_(static_cast<uint32_t>(frame.width)),
          height_(static_cast<uint32_t>(frame.height)), interlaced_(interlaced)
    {}

    bool IsFull() const { return full_; }
    // Whether pixels reached the last row to be sent; every row is sent once.
    bool ReachedLastRow() const { return full_ || rowsComplete_ + (x_ > 0 ? 1 : 0) >= height_; }

    void Put(uint8_t index)
    {
        if (full_)
            return;
        pixels_[size_t{y_} * width_ + x_] = index;
        if (++x_ == width_) {
            x_ = 0;
            ++rowsComplete_;
            NextRow();
        }
    }

private:
    void NextRow()
    {
        if (!interlaced_) {
            full_ = ++y_ >= height_;
            return;
        }
        // Pass 1 has rows 0, 8, 16, ...; pass 2 rows 4, 12, ...; pass 3 rows
        // 2, 6, ...; pass 4 the odd rows. A pass that starts below the last
        // row (images of four rows or fewer) has no rows at all.
        static constexpr uint32_t kFirstRow[4] = {0, 4, 2, 1};
        static constexpr uint32_t kRowStep[4] = {8, 8, 4, 2};
        y_ += kRowStep[pass_];
        while (y_ >= height_) {
            if (++pass_ == 4) {
                full_ = true;
                return;
            }
            y_ = kFirstRow[pass_];
        }
    }

    uint8_t* pixels_;
    uint32_t width_;
    uint32_t height_;
    bool interlaced_;
    uint32_t x_ = 0;
    uint32_t y_ = 0;
    int pass_ = 0;
    bool full_ = false;
    uint32_t rowsComplete_ = 0;
};

}  // namespace

bool GifCodeReader::NextByte(uint8_t& byte)
{
    if (blockPosition_ == blockLength_) {
        if (dataEnded_)
            return false;
        uint8_t length = 0;
        const bool gotLength = reader_.Next(length);
        if (!gotLength || length == 0 || !reader_.Read(block_, length)) {
            dataEnded_ = true;
            fileEnded_ = !gotLength || length != 0;
            blockLength_ = blockPosition_ = 0;
            return false;
        }
        blockLength_ = length;
        blockPosition_ = 0;
    }
    byte = block_[blockPosition_++];
    return true;
}

uint32_t GifCodeReader::ReadCode(int size, uint32_t endCode)
{
    while (bitCount_ < size) {
        uint8_t byte = 0;
        if (!NextByte(byte))
            return endCode;
        bits_ |= uint32_t{byte} << bitCount_;
        bitCount_ += 8;
    }
    const uint32_t code = bits_ & ((1u << size) - 1);
    bits_ >>= size;
    bitCount_ -= size;
    return code;
}

void GifCodeReader::SkipRemainingData()
{
    blockPosition_ = blockLength_;
    while (!dataEnded_) {
        uint8_t length = 0;
        const bool gotLength = reader_.Next(length);
        if (!gotLength || length == 0 || !reader_.Skip(length)) {
            dataEnded_ = true;
            fileEnded_ = !gotLength || length != 0;
        }
    }
}

GifResult GifDecodeLzw(GifFrame& frame, bool interlaced, int minimumCodeSize, GifCodeReader& codes)
{
    if (minimumCodeSize < 0 || minimumCodeSize > GifMaxMinimumCodeSize)
        return GifResult::FormatError;
    std::unique_ptr<LzwTables> tables(new (std::nothrow) LzwTables);
    if (!tables)
        return GifResult::OutOfMemory;
    auto& prefix = tables->prefix;
    auto& suffix = tables->suffix;
    auto& stack = tables->stack;

    const uint32_t clearCode = 1u << minimumCodeSize;
    const uint32_t endCode = clearCode + 1;
    const int initialCodeSize = minimumCodeSize + 1;

    uint32_t next = clearCode + 2;
    int codeSize = initialCodeSize;
    uint32_t limit = (1u << codeSize) - 1;
    bool hasPrevious = false;
    uint32_t previous = 0;
    uint8_t previousFirst = 0;

    PixelPlacer placer(frame, interlaced);
    while (!placer.IsFull()) {
        const uint32_t code = codes.ReadCode(codeSize, endCode);
        if (code == endCode)
            break;
        if (code == clearCode) {
            next = clearCode + 2;
            codeSize = initialCodeSize;
            limit = (1u << codeSize) - 1;
            hasPrevious = false;
            continue;
        }

        size_t depth = 0;
        uint32_t walk = code;
        if (code >= next) {
            // Only the entry about to be made may be used (the string is then
            // the previous one plus its own first index); anything further on
            // does not exist yet.
            if (code > next || !hasPrevious)
                return GifResult::FormatError;
            stack[depth++] = previousFirst;
            walk = previous;
        }
        while (walk > clearCode) {
            if (depth >= kTableSize)
                return GifResult::FormatError;
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        if (walk == clearCode)
            return GifResult::FormatError;
        const uint8_t first = static_cast<uint8_t>(walk);
        stack[depth++] = first;

        // A full table stays as it is until the next clear code.
        if (hasPrevious && next < kTableSize) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = first;
            ++next;
            if (next > limit && codeSize < static_cast<int>(kMaxCodeSize)) {
                ++codeSize;
                limit = (1u << codeSize) - 1;
            }
        }

        while (depth > 0 && !placer.IsFull())
            placer.Put(stack[--depth]);

        previous = code;
        previousFirst = first;
        hasPrevious = true;
    }
    // A last row that lacks a few pixels is read as other readers do, the
    // rest at index 0. Data that ends sooner is a cut file: passed off as a
    // whole picture, a few bytes would make a huge image of one colour.
    if (placer.IsFull())
        return GifResult::Ok;
    return placer.ReachedLastRow() ? GifResult::LastRowShort : GifResult::EndMissing;
}
