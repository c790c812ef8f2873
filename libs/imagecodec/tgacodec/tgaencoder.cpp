/*
 * Writes uncompressed TGA files in one of four pixel formats: 8-bit grey, or 24- or 32-bit BGR
 * with or without alpha. WriteHeader writes the whole 18-byte header, with no ID field and no
 * colour map, and each WriteRow then appends one line's bytes as they come, top row first, to
 * match the header's top-left origin. The factory functions at the end create the codec and its
 * decoder and encoder.
 */
#include <iterator>

#include "imagecodec/byteorder.h"
#include "imagecodec/tgacodec/tgacodec.h"

namespace {

const vex::PixelFormat kTgaEncoderFormats[] = {
    vex::PixelFormat(vex::kPixelGrey8),
    vex::PixelFormat(vex::kPixelBGR8),
    vex::PixelFormat(vex::kPixelBGRX8),
    vex::PixelFormat(vex::kPixelBGRA8),
};

}  // namespace

int TgaEncoder::SupportedFormatCount() const
{
    return static_cast<int>(std::size(kTgaEncoderFormats));
}

const vex::PixelFormat* TgaEncoder::SupportedFormats() const
{
    return kTgaEncoderFormats;
}

bool TgaEncoder::WriteHeader()
{
    const ImageInfo& info = *GetInfo();
    const vex::PixelFormat format = info.GetFormat();
    uint8_t header[18] = {};
    // Image type 3 is uncompressed grey, 2 uncompressed true-colour; every field left at zero
    // means no ID and no colour map.
    header[2] = format.IsId(vex::kPixelGrey8) ? 3 : 2;
    // The header holds 16 bits for each side.
    StoreLE16(header + 12, static_cast<uint16_t>(info.GetWidth()));
    StoreLE16(header + 14, static_cast<uint16_t>(info.GetHeight()));
    header[16] = static_cast<uint8_t>(format.GetBitsPerPixel());
    // Top-left origin; eight alpha bits for the one format that has alpha.
    header[17] = format.IsId(vex::kPixelBGRA8) ? 0x28 : 0x20;
    if (!WriteAll(header, sizeof header))
        return Fail("File write error");
    return true;
}

bool TgaEncoder::WriteRow(const LineBuffer& line)
{
    // Writes every byte the line reports, whatever padding it holds.
    if (line.GetData() == nullptr || !WriteAll(line.GetData(), line.GetBytesPerLine()))
        return Fail("File write error");
    return true;
}

std::unique_ptr<FormatDecoder> TgaCodec::CreateDecoder() const
{
    return std::make_unique<TgaDecoder>();
}

std::unique_ptr<FormatEncoder> TgaCodec::CreateEncoder() const
{
    return std::make_unique<TgaEncoder>();
}

std::unique_ptr<FormatCodec> CreateTgaCodec()
{
    return std::make_unique<TgaCodec>();
}
