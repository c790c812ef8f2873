/*
 * Moves pixels between a row's own layout and a working layout of 16 bits per channel, in both
 * directions, and clamps reads to the image. ReadRows clamps the row number and hands over to the
 * derived class's ReadRowsUnclamped. ReadSpanClamped extends a span past either end of a row with
 * edge pixels and uses ConvertToWorking for the pixels themselves. ConvertFromWorking is the way
 * back for writes. Both conversions copy directly for matching 8-bit or 16-bit layouts and
 * otherwise go through vex::ConvertPixelRow; a read that cannot be converted yields zeros.
 */
#include "common/method/imageaccessorbase.h"

#include <algorithm>
#include <cstring>

#include "imagecodec/formatencoder.h"
#include "vex/pixelconvert.h"

namespace {

// True only for formats whose pixels fill whole bytes: 24 or 32 bits pass, while 1, 4 or 0 bits
// fail.
bool HasWholeBytes(const vex::PixelFormat& format)
{
    return format.GetBitsPerPixel() > 0 && format.GetBitsPerPixel() % 8 == 0;
}

}  // namespace

ImageAccessorBase::ImageAccessorBase(AccessorOwner* owner, FormatEncoder* encoder,
                                     vex::PixelFormat displayFormat)
    : m_job(owner), m_encoder(encoder), m_bBottomUp(encoder != nullptr && encoder->WantsBottomUpRows())
{
    // The working format keeps the display format's layout at 16 bits per channel, so its bytes
    // per pixel are double those of an 8-bit row of the same layout; the fast paths below test
    // exactly that.
    m_format = displayFormat.WithBitsPerChannel(16);
}

void ImageAccessorBase::ReadRows(int x, int y, int width, uint16_t* out, void* context)
{
    if (width <= 0)
        return;
    const int height = GetHeight();
    if (height <= 0 || GetWidth() <= 0) {
        ZeroFill(out, width);
        return;
    }
    // Rows outside the image repeat its edge row: with a height of 10, y = -3 reads row 0 and y =
    // 12 reads row 9.
    y = std::clamp(y, 0, height - 1);
    ReadRowsUnclamped(x, y, width, out, context);
}

void ImageAccessorBase::ZeroFill(uint16_t* out, int width) const
{
    if (width > 0)
        std::memset(out, 0, RowBytes(width));
}

void ImageAccessorBase::ReadSpanClamped(int x, int count, const uint8_t* row, int rowWidth,
                                        const vex::PixelFormat& rowFormat, uint16_t* out) const
{
    if (count <= 0)
        return;
    if (row == nullptr || rowWidth <= 0) {
        ZeroFill(out, count);
        return;
    }
    // Each working sample is 16 bits, so this is the number of samples per pixel.
    const std::size_t samples = std::size_t(GetBytesPerPixel() / 2);
    // Computed in 64 bits so that x + count cannot overflow int.
    const long long end = static_cast<long long>(x) + count;
    const int inFirst = int(std::clamp<long long>(x, 0, rowWidth));
    const int inEnd = int(std::clamp<long long>(end, 0, rowWidth));

    // Left of the row: copies of pixel 0.
    const int leftCount = int(std::min<long long>(end, 0) - std::min(x, 0));
    // Example: x = -3, count = 10, rowWidth = 5 gives end = 7, three left copies of pixel 0, row
    // pixels 0..4 at output pixel 3, and rightFirst = 5 with two copies of pixel 4 at output pixel
    // 8: 3 + 5 + 2 = 10.
    if (leftCount > 0) {
        ConvertToWorking(0, 1, row, rowFormat, out);
        // Only the first copy is converted; the others are byte copies of it.
        for (int i = 1; i < leftCount; ++i)
            std::memcpy(out + std::size_t(i) * samples, out, samples * 2);
    }
    uint16_t* inside = out + std::size_t(std::max(leftCount, 0)) * samples;
    if (inFirst < inEnd)
        ConvertToWorking(inFirst, inEnd - inFirst, row, rowFormat, inside);

    // Right of the row: copies of the last pixel.
    const long long rightFirst = std::max<long long>(x, rowWidth);
    const int rightCount = int(end - rightFirst);
    if (rightCount > 0) {
        uint16_t* right = out + std::size_t(rightFirst - x) * samples;
        ConvertToWorking(rowWidth - 1, 1, row, rowFormat, right);
        for (int i = 1; i < rightCount; ++i)
            std::memcpy(right + std::size_t(i) * samples, right, samples * 2);
    }
}

void ImageAccessorBase::ConvertToWorking(int x, int count, const uint8_t* row,
                                         const vex::PixelFormat& rowFormat, uint16_t* out) const
{
    if (count <= 0)
        return;
    if (!HasWholeBytes(rowFormat)) {
        // Sources and targets are delivered in whole bytes per pixel; a
        // packed layout here would have no column address.
        ZeroFill(out, count);
        return;
    }
    const int rowBytesPerPixel = rowFormat.GetBytesPerPixel();
    const uint8_t* first = row + std::size_t(x) * std::size_t(rowBytesPerPixel);
    const int workingBytesPerPixel = GetBytesPerPixel();
    const int bitsPerChannel = rowFormat.GetBitsPerChannel();

    // The size test means the working format has the same channel count as the row.
    if (bitsPerChannel == 8 && workingBytesPerPixel == 2 * rowBytesPerPixel) {
        // Widening by 257 maps 0 to 0 and 255 to 65535, and the high byte
        // gives the value back.
        const std::size_t n = std::size_t(count) * std::size_t(rowBytesPerPixel);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = uint16_t(first[i] * 257u);
        return;
    }
    if (bitsPerChannel == 16 && workingBytesPerPixel == rowBytesPerPixel) {
        std::memcpy(out, first, std::size_t(count) * std::size_t(rowBytesPerPixel));
        return;
    }
    // Any other combination, such as a different channel layout or depth, is left to the general
    // converter; if it fails, the pixels come out as zeros.
    if (!vex::ConvertPixelRow(first, out, rowFormat, m_format, m_bConvertFlag, count))
        ZeroFill(out, count);
}

void ImageAccessorBase::ConvertFromWorking(int count, const uint16_t* data, uint8_t* row,
                                           const vex::PixelFormat& rowFormat) const
{
    if (count <= 0)
        return;
    const int rowBytesPerPixel = rowFormat.GetBytesPerPixel();
    const int workingBytesPerPixel = GetBytesPerPixel();
    const int bitsPerChannel = rowFormat.GetBitsPerChannel();
    if (HasWholeBytes(rowFormat)) {
        // Shifting out the low byte reverses the widening by 257: 128 * 257 = 32896 gives 128
        // again.
        if (bitsPerChannel == 8 && workingBytesPerPixel == 2 * rowBytesPerPixel) {
            const std::size_t n = std::size_t(count) * std::size_t(rowBytesPerPixel);
            for (std::size_t i = 0; i < n; ++i)
                row[i] = uint8_t(data[i] >> 8);
            return;
        }
        if (bitsPerChannel == 16 && workingBytesPerPixel == rowBytesPerPixel) {
            std::memcpy(row, data, std::size_t(count) * std::size_t(rowBytesPerPixel));
            return;
        }
    }
    // The working rows are always in m_format, also where the source was
    // delivered in another layout than the row's.
    vex::ConvertPixelRow(data, row, m_format, rowFormat, m_bConvertFlag, count);
}
