/*
 * Hands out stored rows of a TIFF image one at a time. Prepare checks the layout and sizes every
 * buffer, charging each against the decoder memory budget. Read then fills them, from scan lines
 * for strips or from a band of decoded tiles kept in currentBand_. Separate planes are interleaved
 * into assembled_. The pointers Read returns lead into the reader's own buffers: their contents
 * may change at the next Read, and Clear frees them.
 */
#include "imagecodec/tifcodec/tiffrowreader.h"

#include <cstring>

#include "imagecodec/memorybudget.h"
#include "imagecodec/sizecheck.h"

namespace {

// An empty size (an overflowed product) or a zero size fails before anything is charged.
bool AllocateWithinBudget(ZeroedBuffer& buffer, std::optional<uint64_t> bytes)
{
    return bytes && *bytes > 0 && ChargeDecoderMemory(*bytes) && buffer.Allocate(*bytes);
}

}  // namespace

void TiffRowReader::Clear()
{
    handles_.clear();
    layout_ = Layout();
    rowBytes_ = planeRowBytes_ = 0;
    planeRows_.clear();
    assembled_.Free();
    tileWidth_ = tileLength_ = 0;
    tileRowBytes_ = tileBytes_ = bandRowBytes_ = 0;
    tile_.Free();
    bands_.clear();
    // -1 matches no band, so the first tiled Read decodes.
    currentBand_ = -1;
}

TiffRowReader::Status TiffRowReader::Prepare(const std::vector<TIFF*>& handles, const Layout& layout)
{
    // Cleared first so nothing of a previous layout survives into this one.
    Clear();
    if (handles.empty() || layout.planes < 1 || layout.samplesPerPixel < 1 || layout.bitsPerSample < 1)
        return Status::UnsupportedLayout;
    handles_ = handles;
    layout_ = layout;
    TIFF* tif = handles_.front();
    const bool separate = layout.separate;
    // A single separate plane is handed out as stored, with no interleaving.
    const bool interleave = separate && layout.planes > 1;
    if (!separate && layout.planes != 1)
        return Status::UnsupportedLayout;
    // Interleave copies whole bytes per sample, so planes of 4-bit samples cannot be put together.
    if (interleave && layout.bitsPerSample % 8 != 0)
        return Status::UnsupportedLayout;

    // What one stored row of one plane must hold for the copy that follows.
    const uint32_t samplesInPlane = separate ? 1u : static_cast<uint32_t>(layout.samplesPerPixel);
    // For 8-bit samples in 3 separate planes, 100 pixels wide: a plane row is 100 bytes and
    // rowBytes_ is 300.
    const auto needed =
        ::RowBytes(layout.width, samplesInPlane * static_cast<uint32_t>(layout.bitsPerSample));
    if (!needed)
        return Status::UnsupportedLayout;
    planeRowBytes_ = *needed;
    rowBytes_ = *needed * static_cast<uint64_t>(layout.planes);

    if (layout.tiled) {
        if (TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_) != 1 ||
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength_) != 1 || tileWidth_ == 0 || tileLength_ == 0) {
            return Status::UnsupportedLayout;
        }
        tileRowBytes_ = TIFFTileRowSize64(tif);
        tileBytes_ = TIFFTileSize64(tif);
        // Tiles are put side by side in whole bytes: their rows must end on
        // a byte boundary, and hold what the tile width promises.
        const auto tileRowBits =
            CheckedMul(tileWidth_, samplesInPlane * static_cast<uint64_t>(layout.bitsPerSample));
        const auto tileRows = CheckedMul(tileRowBytes_, tileLength_);
        // Tile width 16 with 3 samples of 8 bits gives 384 bits, so libtiff's tile row size must
        // be 48 bytes.
        if (!tileRowBits || *tileRowBits % 8 != 0 || tileRowBytes_ != *tileRowBits / 8 || !tileRows ||
            tileBytes_ < *tileRows) {
            return Status::UnsupportedLayout;
        }
        // Rounds up: width 100 in tiles of 16 needs 7 tiles, so a band row is 7 × 48 = 336 bytes.
        const uint64_t tilesAcross = (uint64_t{layout.width} + tileWidth_ - 1) / tileWidth_;
        const auto bandRow = CheckedMul(tilesAcross, tileRowBytes_);
        if (!bandRow)
            return Status::NotEnoughMemory;
        bandRowBytes_ = *bandRow;
        const auto band = CheckedMul(bandRowBytes_, tileLength_);
        const auto allBands = band ? CheckedMul(*band, static_cast<uint64_t>(layout.planes)) : std::nullopt;
        const auto total = allBands ? CheckedAdd(*allBands, tileBytes_) : std::nullopt;
        // The whole sum of bands and tile is checked against the budget before any buffer is
        // charged or allocated.
        if (!total || !FitsDecoderMemoryBudget(*total) || !AllocateWithinBudget(tile_, tileBytes_))
            return Status::NotEnoughMemory;
        bands_.resize(static_cast<size_t>(layout.planes));
        for (ZeroedBuffer& buffer : bands_) {
            if (!AllocateWithinBudget(buffer, band))
                return Status::NotEnoughMemory;
        }
    } else {
        // libtiff reads whole stored rows: our buffer is its scan-line size,
        // never less than the copy reads.
        const uint64_t scanline = TIFFScanlineSize64(tif);
        // TIFFReadScanline writes a whole stored line, so each buffer takes libtiff's scan-line
        // size.
        if (scanline < planeRowBytes_)
            return Status::UnsupportedLayout;
        planeRows_.resize(static_cast<size_t>(layout.planes));
        for (ZeroedBuffer& buffer : planeRows_) {
            if (!AllocateWithinBudget(buffer, scanline))
                return Status::NotEnoughMemory;
        }
    }
    // Only interleaving needs a buffer of its own; a single plane is returned from its read
    // buffer.
    if (interleave && !AllocateWithinBudget(assembled_, rowBytes_))
        return Status::NotEnoughMemory;
    return Status::Ok;
}

bool TiffRowReader::ReadBand(uint32_t band)
{
    TIFF* tif = handles_.front();
    // The band's top row; its tiles are found from the x of each tile's left edge.
    const uint32_t top = band * tileLength_;
    const uint64_t tilesAcross = (uint64_t{layout_.width} + tileWidth_ - 1) / tileWidth_;
    for (size_t plane = 0; plane < bands_.size(); ++plane) {
        uint8_t* target = bands_[plane].GetData();
        for (uint64_t across = 0; across < tilesAcross; ++across) {
            const uint32_t tile = TIFFComputeTile(tif, static_cast<uint32_t>(across * tileWidth_), top, 0,
                                                  static_cast<uint16_t>(plane));
            if (TIFFReadEncodedTile(tif, tile, tile_.GetData(), static_cast<tmsize_t>(tileBytes_)) < 0)
                return false;
            // Every row of the tile is copied, also past the image's bottom, which the band is
            // sized to hold.
            for (uint32_t row = 0; row < tileLength_; ++row) {
                std::memcpy(target + row * bandRowBytes_ + across * tileRowBytes_,
                            tile_.GetData() + row * tileRowBytes_, static_cast<size_t>(tileRowBytes_));
            }
        }
    }
    currentBand_ = band;
    return true;
}

// With 2 planes of 16-bit samples, pixel x takes plane 0's sample at bytes 4x and 4x+1 and plane
// 1's at 4x+2 and 4x+3.
const uint8_t* TiffRowReader::Interleave(const uint8_t* const* planeRows)
{
    const size_t sampleBytes = static_cast<size_t>(layout_.bitsPerSample / 8);
    const size_t planes = static_cast<size_t>(layout_.planes);
    uint8_t* out = assembled_.GetData();
    for (size_t plane = 0; plane < planes; ++plane) {
        const uint8_t* in = planeRows[plane];
        uint8_t* to = out + plane * sampleBytes;
        for (uint32_t x = 0; x < layout_.width; ++x, in += sampleBytes, to += planes * sampleBytes)
            std::memcpy(to, in, sampleBytes);
    }
    return out;
}

const uint8_t* TiffRowReader::Read(uint32_t y)
{
    if (handles_.empty() || y >= layout_.height)
        return nullptr;
    std::vector<const uint8_t*>& rows = rowPointers_;
    rows.clear();
    if (layout_.tiled) {
        // Rows of the band already decoded are served without decoding again.
        const uint32_t band = y / tileLength_;
        if (band != currentBand_ && !ReadBand(band))
            return nullptr;
        const uint64_t offset = uint64_t{y - band * tileLength_} * bandRowBytes_;
        for (const ZeroedBuffer& buffer : bands_)
            rows.push_back(buffer.GetData() + offset);
    } else {
        for (size_t plane = 0; plane < planeRows_.size(); ++plane) {
            // Strips of separate planes read with a handle per plane; otherwise the first handle
            // serves.
            TIFF* tif = handles_[plane < handles_.size() ? plane : 0];
            if (TIFFReadScanline(tif, planeRows_[plane].GetData(), y, static_cast<uint16_t>(plane)) != 1)
                return nullptr;
            rows.push_back(planeRows_[plane].GetData());
        }
    }
    // With one plane its buffer is returned directly.
    return rows.size() == 1 ? rows.front() : Interleave(rows.data());
}
