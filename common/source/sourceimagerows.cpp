// Rows of the oriented image, read from the decoded pixels of the record's
// image cache. The unturned and the left-right reversed orientations read
// whole stretches of a stored row; quarter turns walk down a stored column.
#include <cstring>
#include <new>
#include <vector>

#include "common/source/arrivingrows.h"
#include "common/source/imagecache.h"
#include "common/source/sourceimage.h"
#include "common/source/sourcepixelconvert.h"

namespace {

// A line for intermediate pixels, kept per thread so that reading rows does
// not allocate once it has grown to the widest row.
uint8_t* Scratch(size_t bytes)
{
    thread_local std::vector<uint8_t> scratch;
    try {
        if (scratch.size() < bytes)
            scratch.resize(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return scratch.data();
}

template <size_t N> void CopyReversedN(const uint8_t* source, uint8_t* destination, int32_t count)
{
    const uint8_t* from = source + static_cast<size_t>(count - 1) * N;
    for (int32_t i = 0; i < count; ++i, from -= N, destination += N)
        std::memcpy(destination, from, N);
}

// Copies count pixels of `bytes` bytes, the last first.
void CopyReversed(const uint8_t* source, uint8_t* destination, int32_t count, size_t bytes)
{
    switch (bytes) {
    case 1:
        CopyReversedN<1>(source, destination, count);
        break;
    case 2:
        CopyReversedN<2>(source, destination, count);
        break;
    case 3:
        CopyReversedN<3>(source, destination, count);
        break;
    case 4:
        CopyReversedN<4>(source, destination, count);
        break;
    case 6:
        CopyReversedN<6>(source, destination, count);
        break;
    case 8:
        CopyReversedN<8>(source, destination, count);
        break;
    default:
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(destination + static_cast<size_t>(i) * bytes,
                        source + static_cast<size_t>(count - 1 - i) * bytes, bytes);
        break;
    }
}

template <size_t N> void ReverseInPlaceN(uint8_t* pixels, int32_t count)
{
    uint8_t held[N];
    uint8_t* left = pixels;
    uint8_t* right = pixels + static_cast<size_t>(count - 1) * N;
    for (; left < right; left += N, right -= N) {
        std::memcpy(held, left, N);
        std::memcpy(left, right, N);
        std::memcpy(right, held, N);
    }
}

void ReverseInPlace(uint8_t* pixels, int32_t count, size_t bytes)
{
    switch (bytes) {
    case 1:
        ReverseInPlaceN<1>(pixels, count);
        break;
    case 2:
        ReverseInPlaceN<2>(pixels, count);
        break;
    case 3:
        ReverseInPlaceN<3>(pixels, count);
        break;
    case 4:
        ReverseInPlaceN<4>(pixels, count);
        break;
    case 6:
        ReverseInPlaceN<6>(pixels, count);
        break;
    case 8:
        ReverseInPlaceN<8>(pixels, count);
        break;
    default: {
        std::vector<uint8_t> held(bytes);
        for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
            uint8_t* a = pixels + static_cast<size_t>(i) * bytes;
            uint8_t* b = pixels + static_cast<size_t>(j) * bytes;
            std::memcpy(held.data(), a, bytes);
            std::memcpy(a, b, bytes);
            std::memcpy(b, held.data(), bytes);
        }
        break;
    }
    }
}

template <size_t N>
void GatherN(const SourcePixels& pixels, int32_t sx, int32_t sy, int dx, int dy, int32_t count, uint8_t* line)
{
    if (pixels.rows == nullptr) {
        // One block: a fixed step from pixel to pixel.
        const uint8_t* first = pixels.Row(sy) + static_cast<ptrdiff_t>(sx) * static_cast<ptrdiff_t>(N);
        const ptrdiff_t step = dy * pixels.stride + dx * static_cast<ptrdiff_t>(N);
        for (int32_t i = 0; i < count; ++i, line += N)
            std::memcpy(line, first + i * step, N);
        return;
    }
    for (int32_t i = 0; i < count; ++i, sx += dx, sy += dy, line += N)
        std::memcpy(line, pixels.rows[sy] + static_cast<size_t>(sx) * N, N);
}

// Pixels of less than a byte: the first pixel of a byte sits in its lowest bits.
void GatherBits(const SourcePixels& pixels, int32_t sx, int32_t sy, int dx, int dy, int32_t count,
                uint8_t* line, unsigned bits)
{
    const unsigned mask = (1u << bits) - 1;
    std::memset(line, 0, (static_cast<size_t>(count) * bits + 7) / 8);
    for (int32_t i = 0; i < count; ++i, sx += dx, sy += dy) {
        const size_t from = static_cast<size_t>(sx) * bits;
        const unsigned value = (pixels.Row(sy)[from / 8] >> (from % 8)) & mask;
        const size_t to = static_cast<size_t>(i) * bits;
        line[to / 8] = static_cast<uint8_t>(line[to / 8] | (value << (to % 8)));
    }
}

// Pixels (sx, sy), (sx + dx, sy + dy), ... into a packed line in the
// image's own format.
void Gather(const SourcePixels& pixels, int32_t sx, int32_t sy, int dx, int dy, int32_t count, uint8_t* line)
{
    const int bits = pixels.format.GetBitsPerPixel();
    switch (bits) {
    case 8:
        GatherN<1>(pixels, sx, sy, dx, dy, count, line);
        break;
    case 16:
        GatherN<2>(pixels, sx, sy, dx, dy, count, line);
        break;
    case 24:
        GatherN<3>(pixels, sx, sy, dx, dy, count, line);
        break;
    case 32:
        GatherN<4>(pixels, sx, sy, dx, dy, count, line);
        break;
    case 48:
        GatherN<6>(pixels, sx, sy, dx, dy, count, line);
        break;
    case 64:
        GatherN<8>(pixels, sx, sy, dx, dy, count, line);
        break;
    default:
        if (bits < 8) {
            GatherBits(pixels, sx, sy, dx, dy, count, line, static_cast<unsigned>(bits));
        } else {
            const size_t bytes = static_cast<size_t>(bits) / 8;
            for (int32_t i = 0; i < count; ++i, sx += dx, sy += dy)
                std::memcpy(line + static_cast<size_t>(i) * bytes,
                            pixels.Row(sy) + static_cast<size_t>(sx) * bytes, bytes);
        }
        break;
    }
}

bool CopyOrConvert(const uint8_t* source, const vex::PixelFormat& sourceFormat, uint8_t* destination,
                   const vex::PixelFormat& destinationFormat, int32_t count)
{
    if (sourceFormat.IsEqual(destinationFormat)) {
        std::memcpy(destination, source,
                    (static_cast<size_t>(count) * static_cast<size_t>(sourceFormat.GetBitsPerPixel()) + 7) /
                        8);
        return true;
    }
    return ConvertSourcePixels(sourceFormat, source, destination, destinationFormat, count);
}

}  // namespace

bool SourceImage::ReadTransformedLine(int32_t x, int32_t y, int32_t count, uint8_t* destination)
{
    const vex::PixelFormat out = displayFormat_;
    const int outBits = out.GetBitsPerPixel();
    if (count <= 0 || destination == nullptr || outBits <= 0 || outBits % 8 != 0)
        return true;
    const size_t outBytes = static_cast<size_t>(outBits) / 8;

    // Only this record's own pixels (the image cache may have moved on to
    // another file), and the record addresses them with its own description:
    // they must have exactly that geometry, and the crop must lie inside them.
    SourcePixels pixels;
    const vex::IntRect& crop = transform_.GetPixelCrop();
    const bool havePixels = imageCache_ != nullptr && imageCache_->GetArrivingPixelsOf(*this, pixels) &&
                            pixels.width == info_.GetWidth() && pixels.height == info_.GetHeight() &&
                            pixels.format.IsEqual(info_.GetFormat()) && crop.x >= 0 && crop.y >= 0 &&
                            crop.width > 0 && crop.height > 0 &&
                            static_cast<int64_t>(crop.x) + crop.width <= pixels.width &&
                            static_cast<int64_t>(crop.y) + crop.height <= pixels.height;
    const OrientedSize size = GetSize();
    if (!havePixels || y < 0 || static_cast<uint32_t>(y) >= size.height || x < 0 ||
        static_cast<uint32_t>(x) >= size.width) {
        std::memset(destination, 0, static_cast<size_t>(count) * outBytes);
        return true;
    }
    const int orientation = transform_.GetOrientationIndex();
    // Rows still being decoded: a stretch of one stored row waits for that
    // row, a turned one (a stored column) for every row of the crop.
    if (pixels.arriving != nullptr) {
        const bool storedRow = pixels.format.GetBitsPerPixel() % 8 == 0 &&
                               (orientation == 0 || orientation == 6 || orientation == 2 || orientation == 4);
        const bool bottomUp = orientation == 6 || orientation == 2;
        const int32_t needed = !storedRow ? crop.y + crop.height
                               : bottomUp ? crop.y + crop.height - y
                                          : crop.y + y + 1;
        if (!pixels.arriving->WaitFor(needed)) {
            std::memset(destination, 0, static_cast<size_t>(count) * outBytes);
            return false;
        }
    }
    if (static_cast<uint64_t>(x) + static_cast<uint64_t>(count) > size.width) {
        const int32_t inside = static_cast<int32_t>(size.width) - x;
        std::memset(destination + static_cast<size_t>(inside) * outBytes, 0,
                    static_cast<size_t>(count - inside) * outBytes);
        count = inside;
    }

    const vex::PixelFormat& in = pixels.format;
    const int inBits = in.GetBitsPerPixel();
    const size_t inBytes = static_cast<size_t>(inBits) / 8;
    const bool wholeBytes = inBits % 8 == 0;
    bool ok = true;

    if (wholeBytes && (orientation == 0 || orientation == 6)) {
        // A stretch of one stored row, in order.
        const int32_t row = orientation == 0 ? crop.y + y : crop.y + crop.height - 1 - y;
        const uint8_t* source = pixels.Row(row) + static_cast<size_t>(crop.x + x) * inBytes;
        ok = CopyOrConvert(source, in, destination, out, count);
    } else if (wholeBytes && (orientation == 2 || orientation == 4)) {
        // A stretch of one stored row, delivered right to left.
        const int32_t row = orientation == 2 ? crop.y + crop.height - 1 - y : crop.y + y;
        const uint8_t* source =
            pixels.Row(row) + static_cast<size_t>(crop.x + crop.width - x - count) * inBytes;
        if (in.IsEqual(out)) {
            CopyReversed(source, destination, count, inBytes);
        } else if (outBytes < inBytes) {
            ok = ConvertSourcePixels(in, source, destination, out, count);
            if (ok)
                ReverseInPlace(destination, count, outBytes);
        } else if (uint8_t* line = Scratch(static_cast<size_t>(count) * inBytes)) {
            CopyReversed(source, line, count, inBytes);
            ok = ConvertSourcePixels(in, line, destination, out, count);
        } else {
            ok = false;
        }
    } else {
        // Quarter turns (and pixels of less than a byte): pixel by pixel.
        const OrientationStep& step = ImageTransform::OrientationTable(orientation);
        const int32_t sx = crop.x + step.a * (crop.width - 1) + step.ax * y + step.dx * x;
        const int32_t sy = crop.y + step.b * (crop.height - 1) + step.by * y + step.dy * x;
        if (in.IsEqual(out)) {
            Gather(pixels, sx, sy, step.dx, step.dy, count, destination);
        } else if (uint8_t* line =
                       Scratch((static_cast<size_t>(count) * static_cast<size_t>(inBits) + 7) / 8)) {
            Gather(pixels, sx, sy, step.dx, step.dy, count, line);
            ok = ConvertSourcePixels(in, line, destination, out, count);
        } else {
            ok = false;
        }
    }
    if (!ok)
        std::memset(destination, 0, static_cast<size_t>(count) * outBytes);
    return true;
}
