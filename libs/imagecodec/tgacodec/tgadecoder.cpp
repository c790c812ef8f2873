/*
 * Decodes a TGA file in full into one zeroed in-memory image and then serves rows from it.
 * ReadHeader parses and checks the 18-byte header and stops there at identify level. At later
 * levels it skips the ID field, reads or skips the colour map, picks the output pixel format and
 * sets the image info, and at prepare level it also runs DecodeImage. DecodeImage fills image_
 * through ReadPixel and colorMap_, and ReadRow copies rows out of image_. Each ReadHeader clears
 * image_ and colorMap_, and OnClose frees the image.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "imagecodec/byteorder.h"
#include "imagecodec/chunkreader.h"
#include "imagecodec/resolution.h"
#include "imagecodec/tgacodec/tgacodec.h"

namespace {

constexpr uint8_t kTypeColorMapped = 1;
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeGrey = 3;
// The base type is the low three bits of imageType, and this bit marks run-length packets, so type
// 9 is run-length colour-mapped and type 10 run-length true-colour.
constexpr uint8_t kTypeRunLength = 8;

// Descriptor bits 4 and 5 give the pixel order; bits 0 to 3 hold the alpha bit count.
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopToBottom = 0x20;

uint8_t AlphaBits(uint8_t descriptor)
{
    return descriptor & 0x0F;
}

}  // namespace

bool TgaDecoder::OnClose()
{
    image_.Free();
    return true;
}

bool TgaDecoder::ReadHeader(int level)
{
    // Reset first, so that a decoder reused for another file never keeps pixels or map colours
    // from the one before.
    image_.Free();
    colorMap_.fill(0);

    uint8_t b[18];
    if (!ReadExact(b, sizeof b))
        return Fail(ReportEndOfFileMissing);
    header_.idLength = b[0];
    header_.colorMapType = b[1];
    header_.imageType = b[2];
    // Every 16-bit header field is little-endian; bytes 8 to 11 are not read.
    header_.firstEntry = LoadLE16(b + 3);
    header_.mapLength = LoadLE16(b + 5);
    header_.mapEntryBits = b[7];
    header_.width = LoadLE16(b + 12);
    header_.height = LoadLE16(b + 14);
    header_.depth = b[16];
    header_.descriptor = b[17];

    // Depth rounded up to whole bytes: 15 gives 2 and 24 gives 3. A depth of 0 gives 0 and any
    // depth above 32 gives more than 4, and the check below refuses both.
    fileBytesPerPixel_ = (header_.depth + 7u) / 8u;
    const uint8_t alphaBits = AlphaBits(header_.descriptor);
    if (fileBytesPerPixel_ < 1 || fileBytesPerPixel_ > 4 ||
        (alphaBits != 0 && alphaBits != 1 && alphaBits != 4 && alphaBits != 8) ||
        (header_.descriptor & 0x40) != 0 || header_.colorMapType > 1 || header_.imageType > 15)
        return Fail("Unknown image type");
    // TGA has no signature; an empty image is no image of ours either.
    if (header_.width == 0 || header_.height == 0)
        return Fail("Unknown image type");
    // Identification reads nothing past the 18 header bytes.
    if (level == HeaderLevelIdentify)
        return true;

    if (!SkipBytes(header_.idLength))
        return false;
    if (!ReadColorMap())
        return false;

    const vex::PixelFormat format = ChooseNativeFormat();
    if (!format.IsValid())
        return Fail("Unknown image type");
    outBytesPerPixel_ = static_cast<uint32_t>(format.GetBytesPerPixel());
    // The row size comes from the output format, not from the file's pixel size.
    const auto rowBytes = RowBytes(header_.width, static_cast<uint32_t>(format.GetBitsPerPixel()));
    rowBytes_ = rowBytes.value_or(0);

    SetInfo(header_.width, header_.height, format, DefaultResolution, DefaultResolution);
    if (format.HasAlpha())
        GetInfo()->SetAlphaKind(AlphaKindUnassociated);
    // Only the prepare level decodes the pixels; any other level ends after the info is set.
    if (level != HeaderLevelPrepare)
        return true;
    return DecodeImage();
}

bool TgaDecoder::ReadColorMap()
{
    if (header_.colorMapType != 1)
        return true;
    // Entry bytes are rounded up like pixel bytes, so the whole map, used or not, can be stepped
    // over exactly.
    const uint32_t entryBytes = (header_.mapEntryBits + 7u) / 8u;
    const uint32_t mapBytes = entryBytes * header_.mapLength;
    const uint8_t baseType = header_.imageType & 7;
    if (baseType != kTypeColorMapped) {
        // True-colour and grey images may carry a map they do not use; the
        // pixels start after all of it.
        return SkipBytes(mapBytes);
    }
    // A colour-mapped image is accepted only with 24- or 32-bit map entries.
    if (header_.mapEntryBits != 24 && header_.mapEntryBits != 32)
        return Fail("Unknown image type");

    // The whole map is read even when part of it is dropped below, so that the file position lands
    // on the first pixel.
    std::vector<uint8_t> entries(mapBytes);
    if (!ReadExact(entries.data(), entries.size()))
        return Fail(ReportEndOfFileMissing);
    // Entries beyond index 255 cannot be addressed by an 8-bit index.
    for (uint32_t i = 0; i < header_.mapLength; ++i) {
        // The first entry shifts the indices: firstEntry 250 with 10 entries fills indices 250 to
        // 255, and the loop stops at i = 6.
        const uint32_t index = header_.firstEntry + i;
        if (index > 255)
            break;
        const uint8_t* source = entries.data() + size_t{i} * entryBytes;
        uint8_t* target = colorMap_.data() + 4 * size_t{index};
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        // 24-bit entries get a fourth byte of 0.
        target[3] = entryBytes == 4 ? source[3] : 0;
    }
    return true;
}

bool TgaDecoder::SkipBytes(uint32_t count)
{
    // A file that ends inside what is skipped has lost its pixels.
    if (BytesLeft() < count)
        return Fail(ReportEndOfFileMissing);
    if (!SeekBy(count))
        return Fail("File seek failure");
    return true;
}

vex::PixelFormat TgaDecoder::ChooseNativeFormat() const
{
    const uint8_t alphaBits = AlphaBits(header_.descriptor);
    // The run-length bit is masked off here, so both compressed and uncompressed variants get the
    // same format.
    switch (header_.imageType & 7) {
    case kTypeColorMapped:
        // Three bytes of every map entry, whatever its size, so each pixel
        // stays inside its row.
        return vex::kPixelBGR8;
    case kTypeTrueColor:
        if (header_.depth == 16) {
            if (alphaBits == 0)
                return vex::kPixelRgb555;
            if (alphaBits == 1)
                return vex::kPixelArgb1555;
            if (alphaBits == 4)
                return vex::kPixelArgb4444;
            // A 16-bit true-colour pixel with any other alpha bit count, 8 for instance, has no
            // format here.
            return vex::PixelFormat();
        }
        if (header_.depth == 24)
            return vex::kPixelBGR8;
        if (header_.depth == 32)
            return alphaBits == 8 ? vex::kPixelBGRA8 : vex::kPixelBGRX8;
        return vex::PixelFormat();
    case kTypeGrey:
        if (header_.depth == 8)
            return vex::kPixelGrey8;
        // For 16-bit grey, any alpha bits make the second byte alpha; without them both bytes are
        // one grey value.
        if (header_.depth == 16)
            return alphaBits != 0 ? vex::kPixelGreyAlpha8 : vex::kPixelGrey16;
        return vex::PixelFormat();
    default:
        return vex::PixelFormat();
    }
}

bool TgaDecoder::ReadPixel(ChunkReader& reader, uint8_t* target)
{
    uint8_t pixel[4];
    // Reads 1 to 4 bytes, which always fits the 4-byte buffer, since ReadHeader refuses any other
    // size.
    if (!reader.Read(pixel, fileBytesPerPixel_))
        return Fail(ReportEndOfFileMissing);
    // A mapped pixel's first byte is the map index, and the colour is copied out of the 256-entry
    // map.
    if ((header_.imageType & 7) == kTypeColorMapped)
        std::memcpy(target, colorMap_.data() + 4 * size_t{pixel[0]}, outBytesPerPixel_);
    else
        std::memcpy(target, pixel, outBytesPerPixel_);
    return true;
}

bool TgaDecoder::DecodeImage()
{
    const bool runLength = (header_.imageType & kTypeRunLength) != 0;
    const uint64_t width = header_.width;
    const uint64_t height = header_.height;
    if (!runLength) {
        // Uncompressed pixels must all be in the file before anything is allocated.
        const uint64_t needed = width * height * fileBytesPerPixel_;
        if (BytesLeft() < needed)
            return Fail(ReportEndOfFileMissing);
    }
    // The memory is charged to the decoder before it is allocated; either refusal ends the decode.
    const auto total = ImageBytes(rowBytes_, header_.height);
    if (!total || !ChargeDecoderMemory(*total) || !image_.Allocate(*total))
        return Fail("Not enough memory");

    const bool topToBottom = (header_.descriptor & kTopToBottom) != 0;
    // Grey images are always read left to right.
    const bool rightToLeft = (header_.descriptor & kRightToLeft) != 0 && (header_.imageType & 7) != kTypeGrey;
    ChunkReader reader(GetFile());
    const bool mapped = (header_.imageType & 7) == kTypeColorMapped;
    std::vector<uint8_t> stored;  // one uncompressed row as the file holds it
    if (!runLength)
        stored.resize(static_cast<size_t>(width * fileBytesPerPixel_));
    uint8_t last[4] = {};

    for (uint64_t storedRow = 0; storedRow < height; ++storedRow) {
        // Without the top-to-bottom bit the file stores the bottom row first: stored row 0 becomes
        // y = height - 1.
        const uint64_t y = topToBottom ? storedRow : height - 1 - storedRow;
        uint8_t* row = image_.GetData() + y * rowBytes_;
        if (!runLength) {
            if (!reader.Read(stored.data(), stored.size()))
                return Fail(ReportEndOfFileMissing);
            // Unmapped left-to-right rows already match the output layout and are copied whole.
            if (!mapped && !rightToLeft) {
                std::memcpy(row, stored.data(), stored.size());
                continue;
            }
            for (uint64_t i = 0; i < width; ++i) {
                // Right-to-left rows are mirrored: the first stored pixel goes to x = width - 1.
                const uint64_t x = rightToLeft ? width - 1 - i : i;
                const uint8_t* pixel = stored.data() + i * fileBytesPerPixel_;
                // Mapped pixels are looked up by their first byte, whatever the file's pixel size.
                const uint8_t* source = mapped ? colorMap_.data() + 4 * size_t{pixel[0]} : pixel;
                std::memcpy(row + x * outBytesPerPixel_, source, outBytesPerPixel_);
            }
            continue;
        }
        // Packets never carry over from one row to the next.
        uint32_t rawLeft = 0;
        uint32_t runLeft = 0;
        for (uint64_t i = 0; i < width; ++i) {
            const uint64_t x = rightToLeft ? width - 1 - i : i;
            uint8_t* target = row + x * outBytesPerPixel_;
            if (rawLeft > 0) {
                --rawLeft;
                if (!ReadPixel(reader, target))
                    return false;
            } else if (runLeft > 0) {
                --runLeft;
                std::memcpy(target, last, outBytesPerPixel_);
            } else {
                uint8_t packet = 0;
                if (!reader.Next(packet))
                    return Fail(ReportEndOfFileMissing);
                // The low seven bits count the pixels after the first: 0x83 reads one pixel and
                // repeats it 3 more times, 4 pixels in all, while 0x03 reads 4 pixels one by one.
                if ((packet & 0x80) != 0)
                    runLeft = packet & 0x7F;
                else
                    rawLeft = packet & 0x7F;
                if (!ReadPixel(reader, target))
                    return false;
            }
            // The last output pixel is kept after every pixel, so a run repeats the value its
            // packet just read.
            std::memcpy(last, target, outBytesPerPixel_);
        }
    }
    return true;
}

bool TgaDecoder::ReadRow(int32_t y, LineBuffer& line)
{
    // Rows are served only after a prepare-level ReadHeader has decoded the image.
    if (image_.IsEmpty() || y < 0 || y >= header_.height || line.GetData() == nullptr)
        return false;
    // Copies no more than the line buffer holds, so a shorter line is never overrun.
    const uint64_t bytes = std::min(rowBytes_, line.GetBytesPerLine());
    std::memcpy(line.GetData(), image_.GetData() + static_cast<uint64_t>(y) * rowBytes_, bytes);
    if (line.GetFormat().IsId(vex::kPixelBGRX8)) {
        // The fourth byte carries no alpha here; make it opaque so that code
        // which copies such rows into an alpha layout never sees transparency.
        for (uint64_t i = 3; i < bytes; i += 4)
            line.GetData()[i] = 0xFF;
    }
    return true;
}
