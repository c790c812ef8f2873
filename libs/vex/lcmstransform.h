#pragma once
// The Little CMS side of pixel conversion: runs of pixels between two layouts
// that are both described by Little CMS pixel-type words. Used by
// ConvertPixels only; callers hold GlobalLcmsLock().
#include <cstdint>

namespace vex::detail {

// Converts `count` pixels. Samples of 3 and 4 bytes, which Little CMS does not
// read, are first unpacked to 16 bits here. Returns false, with nothing
// written, when the destination has samples wider than 2 bytes or Little CMS
// cannot build a transform for the pair.
bool ConvertWithLcms(uint32_t sourceWord, const void* source, uint32_t destinationWord, void* destination,
                     int count);

// Frees the cached transform.
void FreeLcmsTransformCache();
uint64_t LcmsBuildCount();

}  // namespace vex::detail
