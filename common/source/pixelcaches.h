#pragma once
// The process-wide pixel caches between a source file and the rows the
// resampling reads:
//   - an image cache holds the decoded, untransformed pixels of the current
//     source: whole in one block (VexImageCache) for images below 32 MiB,
//     else as separate rows (LineImageCache);
//   - the line cache holds rows of the oriented source in the record's
//     display format.
// None of them has a lock: the preview's quick drawing, the preview render
// and the save job take turns and never overlap.
#include <cstdint>

#include "common/source/decodedimagecache.h"
#include "common/source/imagecache.h"
#include "common/source/linecache.h"
#include "common/source/lineimagecache.h"
#include "common/source/veximagecache.h"

class SourceImage;

// Images of at least this many decoded bytes are held as separate rows.
inline constexpr int64_t kLineImageThreshold = 0x2000000;

LineCache& GetLineCache();
DecodedImageCache& GetDecodedImageCache();
VexImageCache& GetVexImageCache();
LineImageCache& GetLineImageCache();

// Empties every pixel cache: the image caches' slots, the decoded images and
// the line cache (whose size and budget stay). Nothing may be loading.
void ReleasePixelCaches();

// Chooses the image cache for an opened record from its decoded size.
void SelectImageCache(SourceImage& record);
