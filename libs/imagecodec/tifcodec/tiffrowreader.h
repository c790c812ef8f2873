#pragma once
// Rows of a TIFF image as stored samples, whatever the file's organisation.
//
// Strips are read a scan line at a time. Tiled images are decoded one row of
// tiles at a time into a band from which rows are handed out. With separate
// sample planes every plane is read and the samples are interleaved, so the
// caller always sees pixels of consecutive samples; each plane of a stripped
// image then needs a handle of its own, since libtiff's scan-line reader
// decodes a strip from its start whenever it changes strips.
#include <cstdint>
#include <vector>

#include <tiffio.h>

#include "imagecodec/zeroedbuffer.h"

class TiffRowReader {
public:
    struct Layout {
        uint32_t width = 0;
        uint32_t height = 0;
        int bitsPerSample = 0;
        int samplesPerPixel = 0;  // in the file, per pixel of a contiguous row
        bool separate = false;    // one plane per sample
        int planes = 1;           // separate planes 0 .. planes - 1 to read
        bool tiled = false;
    };
    enum class Status { Ok, NotEnoughMemory, UnsupportedLayout };

    // `handles` holds one handle for contiguous and tiled images, one per
    // plane for separate planes in strips.
    Status Prepare(const std::vector<TIFF*>& handles, const Layout& layout);
    // Row y (read in order from 0), or null when libtiff could not read it.
    const uint8_t* Read(uint32_t y);
    // Bytes of a row that Read hands out.
    uint64_t RowBytes() const { return rowBytes_; }
    void Clear();

private:
    bool ReadBand(uint32_t band);
    const uint8_t* Interleave(const uint8_t* const* planeRows);

    std::vector<TIFF*> handles_;
    Layout layout_;
    uint64_t rowBytes_ = 0;
    uint64_t planeRowBytes_ = 0;  // bytes of one stored row of one plane
    std::vector<ZeroedBuffer> planeRows_;
    ZeroedBuffer assembled_;
    std::vector<const uint8_t*> rowPointers_;
    // Tiles.
    uint32_t tileWidth_ = 0;
    uint32_t tileLength_ = 0;
    uint64_t tileRowBytes_ = 0;
    uint64_t tileBytes_ = 0;
    uint64_t bandRowBytes_ = 0;
    ZeroedBuffer tile_;
    std::vector<ZeroedBuffer> bands_;
    int64_t currentBand_ = -1;
};
