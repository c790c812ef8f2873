#pragma once
// GIF files for the tests, built in memory: a small LZW encoder, a packer
// for hand-picked code sequences, and a builder for the blocks of a file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec_test_support.h"

namespace codectest {

// Packs codes of varying sizes least significant bit first, as GIF does.
class GifBitPacker {
public:
    void Put(uint32_t code, int size)
    {
        bits_ |= uint64_t{code} << count_;
        count_ += size;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<uint8_t>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    Bytes Finish()
    {
        if (count_ > 0)
            bytes_.push_back(static_cast<uint8_t>(bits_ & 0xFF));
        bits_ = 0;
        count_ = 0;
        return bytes_;
    }

private:
    Bytes bytes_;
    uint64_t bits_ = 0;
    int count_ = 0;
};

// A code sequence written exactly as given: {code, size in bits}.
inline Bytes PackGifCodes(const std::vector<std::pair<uint32_t, int>>& codes)
{
    GifBitPacker packer;
    for (const auto& [code, size] : codes)
        packer.Put(code, size);
    return packer.Finish();
}

// LZW-compresses indices (each below 2^minimumCodeSize) the way GIF writers
// do: a clear code first, the end code last. With clearWhenFull the table
// starts over once it holds 4096 entries; without, it stays full and the
// stream goes on with 12-bit codes (both are legal).
//
// Code widths follow the reader: it makes each table entry one code later
// than the writer (it needs the next code's first index), and widens its
// codes when its next free entry passes the current width.
inline Bytes GifLzwEncode(const Bytes& indices, int minimumCodeSize, bool clearWhenFull = true)
{
    const uint32_t clear = 1u << minimumCodeSize;
    const uint32_t end = clear + 1;
    uint32_t next = clear + 2;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    GifBitPacker packer;

    // The reader's view: its next free entry and code width.
    uint32_t readerNext = clear + 2;
    int size = minimumCodeSize + 1;
    bool readerHasPrevious = false;
    auto emit = [&](uint32_t code) {
        packer.Put(code, size);
        if (code == clear) {
            readerNext = clear + 2;
            size = minimumCodeSize + 1;
            readerHasPrevious = false;
            return;
        }
        if (readerHasPrevious && readerNext < 4096 && ++readerNext > (1u << size) - 1 && size < 12)
            ++size;
        readerHasPrevious = true;
    };

    emit(clear);
    std::optional<uint32_t> prefix;
    for (uint8_t index : indices) {
        if (!prefix) {
            prefix = index;
            continue;
        }
        const auto found = table.find({*prefix, index});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(*prefix);
        if (next < 4096) {
            table[{*prefix, index}] = next++;
            if (next == 4096 && clearWhenFull) {
                emit(clear);
                table.clear();
                next = clear + 2;
            }
        }
        prefix = index;
    }
    if (prefix)
        emit(*prefix);
    packer.Put(end, size);
    return packer.Finish();
}

// Cuts data into sub-blocks of a length byte and up to `blockSize` bytes,
// ended by an empty block.
inline Bytes GifSubBlocks(const Bytes& data, size_t blockSize = 255)
{
    Bytes out;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        const size_t n = std::min(blockSize, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    return out;
}

// Rows in the order an interlaced image stores them.
inline std::vector<int> GifInterlacedRowOrder(int height)
{
    std::vector<int> order;
    const int first[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = first[pass]; y < height; y += step[pass])
            order.push_back(y);
    return order;
}

struct GifImageSpec {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    bool interlaced = false;
    // R, G, B triples; its size field is derived (2, 4, ... 256 entries).
    Bytes localTable;
    // Graphic control extension before the image, when set.
    std::optional<int> transparentIndex;
    bool graphicControl = false;
    uint8_t minimumCodeSize = 2;
    // The image data after the code-size byte: sub-blocks and the empty block.
    Bytes data;
};

struct GifSpec {
    std::string version = "89a";
    uint16_t screenWidth = 0;  // 0: the first image's size
    uint16_t screenHeight = 0;
    Bytes globalTable;
    uint8_t background = 0;
    std::vector<GifImageSpec> images;
    // Bytes between the images and the trailer (comment blocks, junk, ...).
    Bytes beforeTrailer;
    bool trailer = true;
};

// The size field of a colour table of `bytes` bytes (3 x 2^(n + 1)).
inline uint8_t GifTableSizeField(size_t bytes)
{
    uint8_t n = 0;
    while ((size_t{3} << (n + 1)) < bytes && n < 7)
        ++n;
    return n;
}

// A colour table padded with zeros to its stated size.
inline Bytes GifPaddedTable(const Bytes& table)
{
    Bytes padded = table;
    padded.resize(size_t{3} << (GifTableSizeField(table.size()) + 1), 0);
    return padded;
}

inline Bytes BuildGif(const GifSpec& spec)
{
    ByteWriter w;
    w.raw(Bytes{'G', 'I', 'F'}).raw(Bytes(spec.version.begin(), spec.version.end()));
    const GifImageSpec* first = spec.images.empty() ? nullptr : &spec.images.front();
    w.le16(spec.screenWidth != 0 ? spec.screenWidth : first ? first->width : 1);
    w.le16(spec.screenHeight != 0 ? spec.screenHeight : first ? first->height : 1);
    const bool global = !spec.globalTable.empty();
    w.u8((global ? 0x80 : 0) | (global ? GifTableSizeField(spec.globalTable.size()) : 0));
    w.u8(spec.background).u8(0);
    if (global)
        w.raw(GifPaddedTable(spec.globalTable));
    for (const GifImageSpec& image : spec.images) {
        if (image.graphicControl || image.transparentIndex) {
            w.u8(0x21).u8(0xF9).u8(4).u8(image.transparentIndex ? 1 : 0).le16(5);
            w.u8(static_cast<unsigned>(image.transparentIndex.value_or(0))).u8(0);
        }
        w.u8(0x2C).le16(image.left).le16(image.top).le16(image.width).le16(image.height);
        const bool local = !image.localTable.empty();
        w.u8((local ? 0x80 | GifTableSizeField(image.localTable.size()) : 0) | (image.interlaced ? 0x40 : 0));
        if (local)
            w.raw(GifPaddedTable(image.localTable));
        w.u8(image.minimumCodeSize).raw(image.data);
    }
    w.raw(spec.beforeTrailer);
    if (spec.trailer)
        w.u8(0x3B);
    return w.bytes;
}

// An image of row-major indices, stored (and interlaced) as a writer would.
inline GifImageSpec GifImage(uint16_t width, uint16_t height, const Bytes& indices,
                             uint8_t minimumCodeSize = 2, bool interlaced = false)
{
    GifImageSpec image;
    image.width = width;
    image.height = height;
    image.interlaced = interlaced;
    image.minimumCodeSize = minimumCodeSize;
    Bytes stored;
    if (interlaced) {
        for (int y : GifInterlacedRowOrder(height))
            stored.insert(stored.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    } else {
        stored = indices;
    }
    image.data = GifSubBlocks(GifLzwEncode(stored, minimumCodeSize));
    return image;
}

// Four colours: black, red, green, blue.
inline Bytes GifFourColours()
{
    return {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
}

// Small valid files of many layouts, the seeds of the robustness test.
inline std::vector<Bytes> GifRobustnessFixtures()
{
    std::vector<Bytes> files;
    Bytes ramp;
    for (int i = 0; i < 48; ++i)
        ramp.push_back(static_cast<uint8_t>((i * 7) % 4));

    GifSpec plain;
    plain.globalTable = GifFourColours();
    plain.images.push_back(GifImage(8, 6, ramp));
    files.push_back(BuildGif(plain));

    GifSpec interlaced = plain;
    interlaced.images = {GifImage(6, 8, ramp, 2, true)};
    interlaced.images[0].transparentIndex = 3;
    files.push_back(BuildGif(interlaced));

    GifSpec local;
    local.version = "87a";
    local.images.push_back(GifImage(4, 3, Bytes(ramp.begin(), ramp.begin() + 12), 3));
    local.images[0].localTable = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    local.screenWidth = 20;
    local.screenHeight = 20;
    local.images[0].left = 5;
    files.push_back(BuildGif(local));

    GifSpec twoFrames = plain;
    twoFrames.images.push_back(GifImage(3, 3, Bytes(9, 1)));
    twoFrames.images[1].localTable = GifFourColours();
    twoFrames.beforeTrailer = {0x21, 0xFE, 3, 'h', 'i', '!', 0};
    files.push_back(BuildGif(twoFrames));

    Bytes noise;
    for (int i = 0; i < 64; ++i)
        noise.push_back(static_cast<uint8_t>((i * 37 + 11) & 0xFF));
    GifSpec eightBit;
    eightBit.globalTable.resize(768);
    for (size_t i = 0; i < 768; ++i)
        eightBit.globalTable[i] = static_cast<uint8_t>(i);
    eightBit.images.push_back(GifImage(8, 8, noise, 8));
    files.push_back(BuildGif(eightBit));

    GifSpec oneBit;
    oneBit.globalTable = {0, 0, 0, 255, 255, 255};
    Bytes bits;
    for (int i = 0; i < 30; ++i)
        bits.push_back(static_cast<uint8_t>((i / 3) & 1));
    oneBit.images.push_back(GifImage(10, 3, bits, 1));
    files.push_back(BuildGif(oneBit));

    // Three interlaced rows: two of the four passes are empty.
    GifSpec shortInterlaced = plain;
    shortInterlaced.images = {GifImage(5, 3, Bytes(ramp.begin(), ramp.begin() + 15), 2, true)};
    files.push_back(BuildGif(shortInterlaced));

    // Enough noise to fill the code table, which then stays full.
    Bytes moreNoise;
    for (int i = 0; i < 64 * 64; ++i)
        moreNoise.push_back(static_cast<uint8_t>((i * 151 + i / 7) & 0xFF));
    GifImageSpec fullTable = GifImage(64, 64, {}, 8);
    fullTable.data = GifSubBlocks(GifLzwEncode(moreNoise, 8, false));
    eightBit.images = {fullTable};
    files.push_back(BuildGif(eightBit));
    return files;
}

}  // namespace codectest
