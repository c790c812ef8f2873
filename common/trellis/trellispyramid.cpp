#include "common/trellis/trellispyramid.h"

#include <cstdlib>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisfixed.h"

namespace trellis {
namespace {

// Walks the coarse rows; channelValue(block, coarse, c) gives the new byte
// c of a coarse pixel from the four finer pixels and its current word.
template <typename ChannelValue>
void ForEachBlock2x2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                     std::uint32_t* coarser, int firstColumn, ChannelValue channelValue)
{
    const int finerWidth = 2 * width;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint32_t* top = finer + static_cast<std::size_t>(2 * y) * finerWidth;
        const std::uint32_t* bottom = top + finerWidth;
        std::uint32_t* out = coarser + static_cast<std::size_t>(y) * width;
        for (int x = firstColumn; x < width; ++x) {
            const std::uint32_t block[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            std::uint32_t word = 0;
            for (int c = 0; c < channels; ++c)
                word |= static_cast<std::uint32_t>(channelValue(block, out[x], c)) << (8 * c);
            out[x] = word;
        }
    }
}

// From column firstColumn on; the AVX2 forms leave the last columns to it.
void MeanColumns(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                 std::uint32_t* coarser, int firstColumn)
{
    ForEachBlock2x2(width, rowBegin, rowEnd, channels, finer, coarser, firstColumn,
                    [](const std::uint32_t* block, std::uint32_t, int c) {
                        return (Channel(block[0], c) + Channel(block[1], c) + Channel(block[2], c) +
                                Channel(block[3], c)) >>
                               2;
                    });
}

void DifferenceColumns(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                       std::uint32_t* coarser, int firstColumn)
{
    ForEachBlock2x2(width, rowBegin, rowEnd, channels, finer, coarser, firstColumn,
                    [](const std::uint32_t* block, std::uint32_t coarse, int c) {
                        const int mean = Channel(coarse, c);
                        int s = 0;
                        for (int i = 0; i < 4; ++i)
                            s += std::abs(Channel(block[i], c) - mean);
                        return s < 64 ? 4 * s : 0;
                    });
}

}  // namespace

void DownsampleMean2x2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                       std::uint32_t* coarser)
{
    MeanColumns(width, rowBegin, rowEnd, channels, finer, coarser, 0);
}

void DetailDifference2x2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                         std::uint32_t* coarser)
{
    DifferenceColumns(width, rowBegin, rowEnd, channels, finer, coarser, 0);
}

#if TRELLIS_HAS_AVX2_PATH
namespace {

// Eight coarse pixels of a row at a time. Finer pixels are widened to 16-bit
// channel words, where sums of four bytes are exact.

// The channel sums of the 2 x 2 blocks under four coarse pixels, from the
// eight finer pixels of each of the block's rows: per 128-bit half, the
// four channel words of two coarse pixels.
__attribute__((target("avx2"))) inline __m256i BlockSums(__m256i top, __m256i bottom)
{
    const __m256i zero = _mm256_setzero_si256();
    // Per half: finer pixels 0 and 1 (low), 2 and 3 (high), rows added.
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high =
        _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    // Pixels 0 and 2 plus pixels 1 and 3: the blocks of coarse pixels 0 and 1.
    return _mm256_add_epi16(_mm256_unpacklo_epi64(low, high), _mm256_unpackhi_epi64(low, high));
}

// Two BlockSums results (coarse pixels 0..3 and 4..7) of values 0..255 back
// to eight pixel words in order, bytes past `channels` cleared.
__attribute__((target("avx2"))) inline __m256i PackCoarse(__m256i first, __m256i second, int channels)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    const std::uint32_t mask = channels >= 4 ? 0xFFFFFFFFu : (1u << (8 * channels)) - 1u;
    return _mm256_and_si256(packed, _mm256_set1_epi32(static_cast<int>(mask)));
}

__attribute__((target("avx2"))) inline __m256i Load(const std::uint32_t* pixels)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}

// |a - b| per byte.
__attribute__((target("avx2"))) inline __m256i AbsoluteDifference(__m256i a, __m256i b)
{
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

}  // namespace

void DownsampleMean2x2Avx2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                           std::uint32_t* coarser)
{
    const int finerWidth = 2 * width;
    const int wide = width & ~7;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint32_t* top = finer + static_cast<std::size_t>(2 * y) * finerWidth;
        const std::uint32_t* bottom = top + finerWidth;
        std::uint32_t* out = coarser + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < wide; x += 8) {
            const __m256i first = _mm256_srli_epi16(BlockSums(Load(top + 2 * x), Load(bottom + 2 * x)), 2);
            const __m256i second =
                _mm256_srli_epi16(BlockSums(Load(top + 2 * x + 8), Load(bottom + 2 * x + 8)), 2);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), PackCoarse(first, second, channels));
        }
    }
    MeanColumns(width, rowBegin, rowEnd, channels, finer, coarser, wide);
}

void DetailDifference2x2Avx2(int width, int rowBegin, int rowEnd, int channels, const std::uint32_t* finer,
                             std::uint32_t* coarser)
{
    const int finerWidth = 2 * width;
    const int wide = width & ~7;
    // Each coarse mean twice, beside the two finer pixels of its block's rows.
    const __m256i firstFour = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i lastFour = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint32_t* top = finer + static_cast<std::size_t>(2 * y) * finerWidth;
        const std::uint32_t* bottom = top + finerWidth;
        std::uint32_t* out = coarser + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < wide; x += 8) {
            const __m256i means = Load(out + x);
            __m256i amplitudes[2];
            for (int half = 0; half < 2; ++half) {
                const __m256i mean = _mm256_permutevar8x32_epi32(means, half == 0 ? firstFour : lastFour);
                const int at = 2 * x + 8 * half;
                const __m256i s = BlockSums(AbsoluteDifference(Load(top + at), mean),
                                            AbsoluteDifference(Load(bottom + at), mean));
                // 4 s below 64, else 0 (an edge, not texture).
                amplitudes[half] =
                    _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(64), s), _mm256_slli_epi16(s, 2));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                                PackCoarse(amplitudes[0], amplitudes[1], channels));
        }
    }
    DifferenceColumns(width, rowBegin, rowEnd, channels, finer, coarser, wide);
}
#endif

}  // namespace trellis
