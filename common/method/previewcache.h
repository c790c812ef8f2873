#pragma once
// The most recently rendered preview regions, so that panning back or
// returning to an earlier size can show a region without resampling it again.
//
// Entries are keyed by a 32-bit hash of everything that decides their pixels
// (method, settings, source and destination rectangles, orientation, file).
// The list is ordered by last use; storing puts the new entry first and
// evicts from the back.
#include <cstdint>
#include <memory>
#include <vector>

#include "vex/geometry.h"

class ImageRowAccess;

class PreviewCache {
public:
    static constexpr int kCapacity = 11;

    // One rendered region: rows of 16-bit samples in the working format of
    // the accessor it was read from.
    struct CacheImage {
        vex::IntRect rect;  // where the rows were rendered; height = rows
        int bytesPerRow = 0;
        uint32_t key = 0;
        std::unique_ptr<uint16_t[]> pixels;  // null when it could not be allocated

        int Rows() const { return pixels ? rect.height : 0; }
        const uint16_t* Row(int r) const;
        size_t WordsPerRow() const { return (size_t(bytesPerRow) + 1) / 2; }
    };

    PreviewCache() = default;
    virtual ~PreviewCache() = default;
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // Writes the rows cached under key into dst and returns how many (0 on a
    // miss). The entry must have been rendered at dstRect's position and
    // width, in dst's format, and have no more rows than dstRect, so that a
    // key that collides with another region's can never write outside it.
    // A hit becomes the most recently used entry.
    int Lookup(ImageRowAccess* dst, const vex::IntRect& dstRect, uint32_t key);

    // Reads rect back from dst and keeps it under key, first in the list. An
    // older entry with the same key is replaced; when the cache is full, the
    // least recently used entry goes. An empty rectangle is not stored.
    void Store(ImageRowAccess* dst, const vex::IntRect& rect, uint32_t key);

    int GetCount() const { return int(m_images.size()); }
    // Entry i in order of last use (0 = most recent); null beyond the list.
    const CacheImage* GetEntry(int i) const;

private:
    std::vector<std::unique_ptr<CacheImage>> m_images;
};
