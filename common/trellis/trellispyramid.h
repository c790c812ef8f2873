#pragma once
// The two steps that build the detail pyramid, each over the coarse rows
// rowBegin..rowEnd-1 of a level (so threads can share a level), the finer
// map being twice as wide: every coarse pixel (x, y) covers the 2 x 2 block
// of finer pixels (2x + dx, 2y + dy). Bytes past `channels` come out as 0.
//
// Each step exists as usual and for AVX2 (chosen at run time with the rest
// of the engine's vector paths); both give the same bytes.
#include <cstdint>

namespace trellis {

// Each coarse pixel takes the mean of its 2 x 2 block.
void DownsampleMean2x2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                       std::uint32_t* coarser);

// Replaces each coarse mean by the local detail amplitude of its block: four
// times the summed deviation from the mean, or 0 once the deviation is large
// enough to be an edge rather than texture.
void DetailDifference2x2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                         std::uint32_t* coarser);

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void DownsampleMean2x2Avx2(int width, int rowBegin, int rowEnd, int channels,
                                                           const std::uint32_t* finer,
                                                           std::uint32_t* coarser);
__attribute__((target("avx2"))) void DetailDifference2x2Avx2(int width, int rowBegin, int rowEnd,
                                                             int channels, const std::uint32_t* finer,
                                                             std::uint32_t* coarser);
#endif

}  // namespace trellis
