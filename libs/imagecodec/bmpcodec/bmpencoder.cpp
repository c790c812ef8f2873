/*
 * Writes uncompressed BMP files with a 40-byte info header from grey, BGR, BGRX and BGRA rows.
 * WriteHeader checks the size, writes the 54 header bytes and, for 8-bit grey, a 256-entry grey
 * palette, and sizes the padded row buffer. WriteRow then pads each row and writes it in the order
 * given. Since the height is stored positive, the first row written becomes the image's bottom
 * row. The codec's factory methods return a new decoder or encoder on each call.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/byteorder.h"
#include "imagecodec/resolution.h"

namespace {

// The formats the encoder accepts; only grey has 8 or fewer bits per pixel, so it alone gets a
// palette.
const vex::PixelFormat kBmpEncoderFormats[] = {
    vex::PixelFormat(vex::kPixelGrey8),
    vex::PixelFormat(vex::kPixelBGR8),
    vex::PixelFormat(vex::kPixelBGRX8),
    vex::PixelFormat(vex::kPixelBGRA8),
};

constexpr uint32_t kHeadersSize = 54;  // file header and 40-byte info header

}  // namespace

int BmpEncoder::SupportedFormatCount() const
{
    return static_cast<int>(std::size(kBmpEncoderFormats));
}

const vex::PixelFormat* BmpEncoder::SupportedFormats() const
{
    return kBmpEncoderFormats;
}

bool BmpEncoder::WriteHeader()
{
    const ImageInfo& info = *GetInfo();
    const uint32_t bits = info.GetBitsPerPixel();
    // For 8-bit grey this gives 256 entries, 1024 palette bytes and pixel data at offset 1078;
    // deeper formats write no palette, so their pixels start at 54.
    const uint32_t paletteCount = bits <= 8 ? (1u << bits) : 0;
    const uint32_t paletteBytes = 4 * paletteCount;
    const uint32_t dataOffset = kHeadersSize + paletteBytes;

    // Rows are padded to a multiple of 4 bytes: 3 BGR pixels take 9 bytes and are stored as 12.
    // The whole file must fit the 32-bit size field.
    const auto padded = PaddedRowBytes(info.GetWidth(), bits, 4);
    const auto imageSize = padded ? ImageBytes(*padded, info.GetHeight()) : std::nullopt;
    const auto fileSize = imageSize ? CheckedAdd(*imageSize, dataOffset) : std::nullopt;
    if (!fileSize || *fileSize > std::numeric_limits<uint32_t>::max() || info.GetWidth() <= 0 ||
        info.GetHeight() <= 0)
        return Fail("Image is too large for image format");

    try {
        row_.assign(static_cast<size_t>(*padded), 0);
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory");
    }

    uint8_t header[kHeadersSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    StoreLE32(header + 2, static_cast<uint32_t>(*fileSize));
    StoreLE32(header + 10, dataOffset);
    StoreLE32(header + 14, 40);
    StoreLE32(header + 18, static_cast<uint32_t>(info.GetWidth()));
    StoreLE32(header + 22, static_cast<uint32_t>(info.GetHeight()));  // positive: bottom-up
    StoreLE16(header + 26, 1);
    StoreLE16(header + 28, static_cast<uint16_t>(bits));
    StoreLE32(header + 30, 0);
    StoreLE32(header + 34, static_cast<uint32_t>(*imageSize));
    StoreLE32(header + 38, DpiToPixelsPerMetre(info.GetXResolution()));
    StoreLE32(header + 42, DpiToPixelsPerMetre(info.GetYResolution()));
    StoreLE32(header + 46, paletteCount);
    StoreLE32(header + 50, 0);
    if (!WriteAll(header, sizeof header))
        return Fail("File write error");

    if (paletteCount > 0) {
        // Only 8-bit grey is written with a palette: the identity grey ramp.
        std::vector<uint8_t> palette(paletteBytes, 0);
        for (uint32_t i = 0; i < paletteCount; ++i) {
            // With 256 entries the level is i*255/255 = i, the exact ramp the decoder recognises
            // as grey.
            const uint8_t level = static_cast<uint8_t>(i * 255 / (paletteCount - 1));
            palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
        }
        if (!WriteAll(palette.data(), palette.size()))
            return Fail("File write error");
    }
    return true;
}

bool BmpEncoder::WriteRow(const LineBuffer& line)
{
    // Bytes beyond the copied line are never written here, so they keep the buffer's initial zeros
    // and serve as the row padding.
    const uint64_t bytes = std::min<uint64_t>(line.GetBytesPerLine(), row_.size());
    if (line.GetData() != nullptr)
        std::memcpy(row_.data(), line.GetData(), bytes);
    // The fourth byte of "32 bit RGB" carries nothing; writing it as zero
    // lets readers (ours included) see the file as opaque.
    if (GetInfo()->GetFormat().IsId(vex::kPixelBGRX8)) {
        for (uint64_t i = 3; i < bytes; i += 4)
            row_[i] = 0;
    }
    // The full padded buffer is written, so every stored row has the stride the header implies.
    if (!WriteAll(row_.data(), row_.size()))
        return Fail("File write error");
    return true;
}

std::unique_ptr<FormatDecoder> BmpCodec::CreateDecoder() const
{
    return std::make_unique<BmpDecoder>();
}

std::unique_ptr<FormatEncoder> BmpCodec::CreateEncoder() const
{
    return std::make_unique<BmpEncoder>();
}

std::unique_ptr<FormatCodec> CreateBmpCodec()
{
    return std::make_unique<BmpCodec>();
}
