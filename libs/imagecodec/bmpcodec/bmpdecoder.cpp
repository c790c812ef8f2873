#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/byteorder.h"
#include "imagecodec/chunkreader.h"
#include "imagecodec/filepositionkeeper.h"
#include "imagecodec/resolution.h"

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionBitFields = 3;

constexpr uint32_t kFileHeaderSize = 14;

}  // namespace

void BmpDecoder::Reset()
{
    header_ = InfoHeader();
    dataOffset_ = 0;
    redMask_ = greenMask_ = blueMask_ = alphaMask_ = 0;
    pixelPosition_ = 0;
    strideBytes_ = 0;
    rleImage_.Free();
    greyRamp_ = false;
    opaque32_ = false;
    palette_.reset();
    bottomUp_ = true;
}

bool BmpDecoder::OnClose()
{
    Reset();
    return true;
}

bool BmpDecoder::ReadHeader(int level)
{
    Reset();
    start_ = Tell();

    uint8_t fileHeader[18];
    if (!ReadExact(fileHeader, sizeof fileHeader))
        return Fail(ReportEndOfFileMissing);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return Fail("Unknown header");
    dataOffset_ = LoadLE32(fileHeader + 10);
    header_.headerSize = LoadLE32(fileHeader + 14);
    if (!ReadInfoHeader())
        return false;
    if (!IsSupportedLayout())
        return Fail("Unknown image type");
    if (level == HeaderLevelIdentify)
        return true;

    // A negative height means rows stored top-down. -2^31 has no positive
    // counterpart and is refused with every other impossible size.
    if (header_.height < 0) {
        bottomUp_ = false;
        header_.height = -header_.height;
    }
    if (!IsValidImageSize(header_.width, header_.height))
        return Fail("Unknown image type");

    double xResolution = DefaultResolution;
    double yResolution = DefaultResolution;
    if (header_.headerSize == 40) {
        xResolution = PixelsPerMetreToDpi(header_.xPixelsPerMetre);
        yResolution = PixelsPerMetreToDpi(header_.yPixelsPerMetre);
    }
    NormalizeResolution(xResolution, yResolution);

    const auto stride = PaddedRowBytes(header_.width, header_.bitsPerPixel, 4);
    if (!stride)
        return Fail("Unknown image type");
    strideBytes_ = *stride;
    if (header_.compression != kCompressionRle8) {
        // Uncompressed rows must all be in the file: a header that claims
        // more is refused here, before anything is allocated for the rows.
        // The last row's padding may be missing.
        const auto before = ImageBytes(strideBytes_, header_.height - 1);
        const auto last = RowBytes(header_.width, header_.bitsPerPixel);
        const auto pixels = (before && last) ? CheckedAdd(*before, *last) : std::nullopt;
        const auto end = pixels ? CheckedAdd(start_ + dataOffset_, *pixels) : std::nullopt;
        const int64_t size = GetFile()->GetSize();
        if (!end || size < 0 || static_cast<uint64_t>(size) < *end)
            return Fail(ReportEndOfFileMissing);
    }

    if (!ReadPalette())
        return false;

    // Most writers leave the fourth byte of 32-bit pixels at zero, unused; such
    // files are opaque. Decided once here, so every header level reports the
    // same format.
    if (header_.bitsPerPixel == 32 && header_.headerSize == 40 && header_.compression == kCompressionNone) {
        bool allZero = false;
        if (!FourthBytesAllZero(allZero))
            return Fail(ReportEndOfFileMissing);
        opaque32_ = allZero;
    }

    const vex::PixelFormat format = ChooseNativeFormat();
    SetInfo(static_cast<int32_t>(header_.width), static_cast<int32_t>(header_.height), format, xResolution,
            yResolution);
    if (format.HasAlpha())
        GetInfo()->SetAlphaKind(AlphaKindUnassociated);
    // The colours go into the description at every level, so a header-only
    // read describes the same image as a full one.
    if (palette_ && GetInfo()->GetPalette() != nullptr) {
        Palette& target = *GetInfo()->GetPalette();
        const uint32_t count = std::min(palette_->GetCount(), target.GetCount());
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = palette_->GetData() + size_t{i} * palette_->GetEntrySize();
            target.SetEntry(i, entry[0], entry[1], entry[2]);
        }
    }
    if (level != HeaderLevelPrepare)
        return true;

    pixelPosition_ = start_ + dataOffset_;
    if (!SeekTo(pixelPosition_))
        return Fail(ReportEndOfFileMissing);
    if (header_.compression == kCompressionRle8)
        return DecodeRle8();
    return true;
}

bool BmpDecoder::ReadInfoHeader()
{
    if (header_.headerSize == 40 || header_.headerSize == 56) {
        uint8_t b[36];
        if (!ReadExact(b, sizeof b))
            return Fail(ReportEndOfFileMissing);
        header_.width = static_cast<int32_t>(LoadLE32(b + 0));
        header_.height = static_cast<int32_t>(LoadLE32(b + 4));
        header_.planes = LoadLE16(b + 8);
        header_.bitsPerPixel = LoadLE16(b + 10);
        header_.compression = LoadLE32(b + 12);
        header_.xPixelsPerMetre = LoadLE32(b + 20);
        header_.yPixelsPerMetre = LoadLE32(b + 24);
        header_.colorsUsed = LoadLE32(b + 28);

        if (header_.bitsPerPixel == 16 || header_.bitsPerPixel == 32) {
            uint8_t m[16];
            size_t maskBytes = 0;
            if (header_.headerSize == 56)
                maskBytes = 16;
            else if (header_.bitsPerPixel == 16 && header_.compression == kCompressionBitFields)
                maskBytes = 12;
            else if (header_.bitsPerPixel == 32)
                alphaMask_ = 0xFF;
            if (maskBytes > 0) {
                if (!ReadExact(m, maskBytes) || BytesLeft() == 0)
                    return Fail(ReportEndOfFileMissing);
                redMask_ = LoadLE32(m);
                greenMask_ = LoadLE32(m + 4);
                blueMask_ = LoadLE32(m + 8);
                if (maskBytes == 16)
                    alphaMask_ = LoadLE32(m + 12);
            }
        }
        return true;
    }
    if (header_.headerSize == 12) {
        uint8_t b[8];
        if (!ReadExact(b, sizeof b))
            return Fail(ReportEndOfFileMissing);
        header_.width = LoadLE16(b);
        header_.height = LoadLE16(b + 2);
        header_.planes = LoadLE16(b + 4);
        header_.bitsPerPixel = LoadLE16(b + 6);
        header_.compression = kCompressionNone;
        if (header_.bitsPerPixel <= 8)
            header_.colorsUsed = 1u << header_.bitsPerPixel;
        return true;
    }
    return Fail("Unknown image type");
}

bool BmpDecoder::IsSupportedLayout() const
{
    if (header_.planes != 1)
        return false;
    const uint32_t c = header_.compression;
    switch (header_.bitsPerPixel) {
    case 1:
    case 24:
        return c == kCompressionNone;
    case 4:
        return c == kCompressionNone || c == kCompressionBitFields;
    case 8:
        return c == kCompressionNone || c == kCompressionRle8 || c == kCompressionBitFields;
    case 16:
        // Masks of another layout (colours swapped, other widths) would be
        // read as wrong colours without a word.
        return (c == kCompressionNone || c == kCompressionBitFields) && Format16().IsValid();
    case 32:
        return c == kCompressionNone || c == kCompressionBitFields;
    default:
        return false;
    }
}

bool BmpDecoder::ReadPalette()
{
    if (header_.bitsPerPixel > 8)
        return true;
    FilePositionKeeper keeper(GetFile());
    return ReadPaletteEntries();
}

bool BmpDecoder::ReadPaletteEntries()
{
    const uint32_t maxCount = 1u << header_.bitsPerPixel;
    auto palette = std::make_unique<Palette>();

    if (header_.headerSize == 12) {
        // Three-byte entries that end where the pixel data starts. An offset
        // too small to hold them is a broken file, not a position before it.
        const uint32_t count = std::min(header_.colorsUsed, maxCount);
        const uint32_t bytes = 3 * count;
        if (dataOffset_ < bytes)
            return Fail(ReportFileDamaged);
        if (!SeekTo(start_ + dataOffset_ - bytes))
            return Fail(ReportEndOfFileMissing);
        uint8_t entries[3 * 256];
        if (!ReadExact(entries, bytes))
            return Fail(ReportEndOfFileMissing);
        palette->Init(count, 4);
        for (uint32_t i = 0; i < count; ++i)
            palette->SetEntry(i, entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]);
        palette_ = std::move(palette);
        return true;
    }

    const uint32_t count = header_.colorsUsed == 0 ? maxCount : std::min(header_.colorsUsed, maxCount);
    if (!SeekTo(start_ + kFileHeaderSize + header_.headerSize))
        return Fail(ReportEndOfFileMissing);
    palette->Init(count, 4);
    if (!ReadExact(palette->GetData(), palette->GetByteSize()))
        return Fail(ReportEndOfFileMissing);

    // An 8-bit file whose full palette is the identity grey ramp is a grey
    // image. Only a full ramp counts: with fewer entries, indices beyond them
    // must still read black.
    if (header_.bitsPerPixel == 8 && count == 256) {
        bool ramp = true;
        for (uint32_t i = 0; i < count && ramp; ++i) {
            const uint8_t* e = palette->GetData() + 4 * size_t{i};
            ramp = e[0] == i && e[1] == i && e[2] == i;
        }
        if (ramp) {
            greyRamp_ = true;
            return true;
        }
    }
    palette_ = std::move(palette);
    return true;
}

bool BmpDecoder::FourthBytesAllZero(bool& allZero)
{
    FilePositionKeeper keeper(GetFile());
    allZero = true;
    if (!SeekTo(start_ + dataOffset_))
        return false;
    // 32-bit rows have no padding, so the pixel data is one run of pixels.
    uint64_t remaining = strideBytes_ * static_cast<uint64_t>(header_.height);
    std::vector<uint8_t> chunk(std::min<uint64_t>(remaining, 1 << 16));
    while (remaining > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, chunk.size()));
        // The last row's padding may be missing; 32-bit rows have none, but
        // a short file still ends the scan cleanly.
        const int64_t got = GetFile()->Read(chunk.data(), static_cast<int64_t>(n));
        if (got <= 0)
            return true;
        for (int64_t i = 3; i < got; i += 4) {
            if (chunk[static_cast<size_t>(i)] != 0) {
                allZero = false;
                return true;
            }
        }
        remaining -= static_cast<uint64_t>(got);
    }
    return true;
}

vex::PixelFormat BmpDecoder::ChooseNativeFormat() const
{
    switch (header_.bitsPerPixel) {
    case 1:
        return vex::kPixelPalette1;
    case 4:
        return vex::kPixelPalette4;
    case 8:
        return greyRamp_ ? vex::kPixelGrey8 : vex::kPixelPalette8;
    case 16:
        return Format16();
    case 24:
        return vex::kPixelBGR8;
    case 32:
        if (opaque32_ || alphaMask_ == 0)
            return vex::kPixelBGRX8;
        return vex::kPixelBGRA8;
    default:
        return vex::PixelFormat();
    }
}

vex::PixelFormat BmpDecoder::Format16() const
{
    if (redMask_ == 0x7C00 && greenMask_ == 0x03E0 && blueMask_ == 0x001F)
        return alphaMask_ == 0x8000 ? vex::kPixelArgb1555 : vex::kPixelRgb555;
    if (redMask_ == 0x0F00 && greenMask_ == 0x00F0 && blueMask_ == 0x000F)
        return alphaMask_ == 0xF000 ? vex::kPixelArgb4444 : vex::kPixelRgb444;
    if (redMask_ == 0xF800 && greenMask_ == 0x07E0 && blueMask_ == 0x001F)
        return vex::kPixelRgb565;
    // Without bit fields the format fixes 5 bits per colour and leaves the
    // top bit unused: such files are opaque.
    if (redMask_ == 0 && greenMask_ == 0 && blueMask_ == 0 && alphaMask_ == 0)
        return vex::kPixelRgb555;
    return vex::PixelFormat();
}

bool BmpDecoder::DecodeRle8()
{
    const auto total = ImageBytes(strideBytes_, header_.height);
    if (!total || !ChargeDecoderMemory(*total) || !rleImage_.Allocate(*total))
        return Fail("Not enough memory");

    // The first stored row is the image's bottom row, the buffer's last.
    const uint64_t width = static_cast<uint64_t>(header_.width);
    const uint64_t height = static_cast<uint64_t>(header_.height);
    uint64_t storedRow = 0;
    uint64_t column = 0;
    // Writes up to `count` pixels at the pen, never past the row's width;
    // the pen moves by the full count.
    auto put = [&](const uint8_t* source, uint8_t value, uint64_t count) {
        if (column < width) {
            const uint64_t n = std::min(count, width - column);
            uint8_t* target = rleImage_.GetData() + (height - 1 - storedRow) * strideBytes_ + column;
            if (source != nullptr)
                std::memcpy(target, source, n);
            else
                std::memset(target, value, n);
        }
        column += count;
    };

    ChunkReader reader(GetFile());
    uint8_t literal[255];
    for (;;) {
        // Checked before every write and after every move of the pen.
        if (storedRow >= height)
            return true;
        uint8_t count = 0;
        uint8_t value = 0;
        if (!reader.Next(count) || !reader.Next(value))
            return Fail(ReportEndOfFileMissing);
        if (count > 0) {
            put(nullptr, value, count);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            ++storedRow;
            column = 0;
            break;
        case 1:  // end of bitmap
            return true;
        case 2: {  // move the pen
            uint8_t dx = 0;
            uint8_t dy = 0;
            if (!reader.Next(dx) || !reader.Next(dy))
                return Fail(ReportEndOfFileMissing);
            column += dx;
            storedRow += dy;
            break;
        }
        default:  // literal run, padded to an even count
            if (!reader.Read(literal, value))
                return Fail(ReportEndOfFileMissing);
            put(literal, 0, value);
            if ((value & 1) != 0)
                reader.Skip(1);
            break;
        }
    }
}

bool BmpDecoder::ReadRow(int32_t y, LineBuffer& line)
{
    if (y < 0 || y >= header_.height || line.GetData() == nullptr)
        return false;
    const uint64_t lineBytes = line.GetBytesPerLine();

    if (!rleImage_.IsEmpty()) {
        const uint64_t offset = static_cast<uint64_t>(y) * strideBytes_;
        std::memcpy(line.GetData(), rleImage_.GetData() + offset, std::min(lineBytes, strideBytes_));
        return true;
    }

    const uint64_t storedRow =
        bottomUp_ ? static_cast<uint64_t>(header_.height - 1 - y) : static_cast<uint64_t>(y);
    if (!SeekTo(pixelPosition_ + storedRow * strideBytes_) || !ReadExact(line.GetData(), lineBytes))
        return Fail(ReportEndOfFileMissing);

    const vex::PixelFormat format = line.GetFormat();
    uint8_t* data = line.GetData();
    if (header_.compression == kCompressionBitFields && header_.bitsPerPixel == 32) {
        // Only the layout R, G, B in the top three bytes is understood; it is
        // shifted down into B, G, R, unused.
        if (redMask_ != 0xFF000000 || greenMask_ != 0x00FF0000 || blueMask_ != 0x0000FF00 || alphaMask_ != 0)
            return Fail("Unknown image type");
        for (uint64_t i = 0; i + 4 <= lineBytes; i += 4)
            StoreLE32(data + i, LoadLE32(data + i) >> 8);
    }
    if (format.IsId(vex::kPixelBGRX8)) {
        // The fourth byte carries nothing; make it opaque so that code which
        // copies such rows into an alpha layout never sees transparency.
        for (uint64_t i = 3; i < lineBytes; i += 4)
            data[i] = 0xFF;
    }
    if (format.IsId(vex::kPixelArgb4444)) {
        for (uint64_t i = 1; i < lineBytes; i += 2)
            data[i] ^= 0xF0;
    }
    if (format.IsId(vex::kPixelPalette1) || format.IsId(vex::kPixelPalette4))
        ReverseSubBytePixels(data, lineBytes, static_cast<int>(header_.bitsPerPixel), false);
    return true;
}
