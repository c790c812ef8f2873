#pragma once
// The artificial detail of eight neighbouring output columns at once (AVX2):
// one 32-bit lane per column, one register per channel. Each lane does the
// per-pixel arithmetic of TrellisEngine::AddDetailFromTables, so the bytes
// are the same; only the order in which exact integer sums are formed
// differs.
//
// Why 32-bit lanes are exact (the per-pixel code uses 64 bits):
// - a lattice noise value n is four corner terms, each a sum of two Q14
//   products of at most 2^14 times a blend weight of at most 2^14, shifted
//   by 14 (unit vectors, fractions and the S-curve all lie within
//   -2^14..2^14): |n| <= 4 * 2^15 = 2^17;
// - the per-pixel code adds (2 n (64 s >> 2)) >> 14 per level, s being the
//   sum of the level's channels (at most 4 * 255 < 2^10). 64 s >> 2 is 16 s
//   exactly, and 32 n s / 2^14 is n s / 2^9, so the term is (n s) >> 9 with
//   |n s| < 2^27;
// - the three terms sum to |shared| < 3 * 2^18 < 2^20, and shared times an
//   amount below 2^11 stays below 2^31. Larger amounts take the per-pixel
//   path (see TrellisEngine::kWideDetailAmountLimit).
#include <algorithm>
#include <cstdint>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisdetailpixel.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"

namespace trellis::columns8 {

// Two taps doubled, as the low and high 16-bit halves of a word: how the
// column form holds a column's tap pair, and (with a == b) a row's tap.
inline std::uint32_t DoubledTapPair(std::int32_t a, std::int32_t b)
{
    const std::uint32_t low = static_cast<std::uint16_t>(2 * a);
    const std::uint32_t high = static_cast<std::uint16_t>(2 * b);
    return low | high << 16;
}

// Whether a doubled tap fits the 16-bit halves.
inline bool DoubledTapFits(std::int32_t tap)
{
    return tap >= -16383 && tap <= 16383;
}

}  // namespace trellis::columns8

#if TRELLIS_HAS_AVX2_PATH
namespace trellis::columns8 {

// The pixel pairs (m, m + 1) of a piece of a level row, two channels to a
// lane: lane m of `low` holds the bytes of channels 0 and 1 of pixel m and
// then of pixel m + 1, `high` those of channels 2 and 3. `pixels` holds the
// eight level pixels base..base+7, and `next` the same moved one pixel on
// (its last lane is unused).
template <int C> struct PixelPairs {
    __m256i low;
    __m256i high;

    __attribute__((target("avx2"))) PixelPairs(__m256i pixels, __m256i next)
        : low(_mm256_blend_epi16(pixels, _mm256_slli_epi32(next, 16), 0xAA)),
          high(C > 2 ? _mm256_blend_epi16(_mm256_srli_epi32(pixels, 16), next, 0xAA) : low)
    {}

    // The pair starting at each lane's `offset`, channel c as the two 16-bit
    // halves of channels[c]: what one multiply-add with a pair of tap
    // weights takes.
    __attribute__((target("avx2"))) void Select(__m256i offset, __m256i* channels) const
    {
        const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
        const __m256i first = _mm256_permutevar8x32_epi32(low, offset);
        channels[0] = _mm256_and_si256(first, lowBytes);
        if constexpr (C > 1)
            channels[1] = _mm256_srli_epi16(first, 8);
        if constexpr (C > 2) {
            const __m256i second = _mm256_permutevar8x32_epi32(high, offset);
            channels[2] = _mm256_and_si256(second, lowBytes);
            if constexpr (C > 3)
                channels[3] = _mm256_srli_epi16(second, 8);
        }
    }
};

// Accumulators one pass of LevelSumsRows keeps in registers: with the
// unpacked taps and the loads this is what sixteen registers hold.
inline constexpr int kLevelPassAccumulators = 8;

// One pass of LevelSumsRows over rows 0..R-1 of `rowTaps`.
template <int C, int R>
__attribute__((target("avx2"))) inline void LevelSumsPass(const std::uint32_t* rows, int stride, __m256i offset,
                                                          const __m256i xPairs[2],
                                                          const std::uint32_t* const* rowTaps, __m256i* totals)
{
    const __m256i oneOn = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7);
    const __m256i offsetOfPair[2] = {offset, _mm256_add_epi32(offset, _mm256_set1_epi32(2))};
    __m256i sums[R][C];
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            sums[r][c] = _mm256_setzero_si256();
    for (int j = 0; j < 4; ++j) {
        const __m256i pixels = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(rows + static_cast<std::ptrdiff_t>(j) * stride));
        const PixelPairs<C> pairs(pixels, _mm256_permutevar8x32_epi32(pixels, oneOn));
        for (int p = 0; p < 2; ++p) {
            __m256i taps[C];
            pairs.Select(offsetOfPair[p], taps);
            for (int r = 0; r < R; ++r) {
                const __m256i weights =
                    _mm256_mulhi_epi16(xPairs[p], _mm256_set1_epi32(static_cast<int>(rowTaps[r][j])));
                for (int c = 0; c < C; ++c)
                    sums[r][c] = _mm256_add_epi32(sums[r][c], _mm256_madd_epi16(taps[c], weights));
            }
        }
        // Summed row by row, so nothing is spilled.
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c)
                asm("" : "+x"(sums[r][c]));
    }
    for (int r = 0; r < R; ++r) {
        __m256i total = _mm256_setzero_si256();
        for (int c = 0; c < C; ++c) {
            const __m256i rounded = _mm256_srai_epi32(
                _mm256_add_epi32(sums[r][c], _mm256_set1_epi32(kQ14Half)), kQ14Shift);
            total = _mm256_add_epi32(
                total, _mm256_min_epi32(_mm256_max_epi32(rounded, _mm256_setzero_si256()),
                                        _mm256_set1_epi32(255)));
        }
        totals[r] = total;
    }
}

// The sum over channels 0..C-1 of one level's 4 x 4 B-spline sample under
// each of eight columns, every channel rounded and clamped to a byte first
// as the per-pixel convolution does, for R output rows that share the
// level's rows (the rows of one source row do): row r's vertical taps are
// rowTaps[r], its sums go to totals[r]. The pixel pairs are loaded and
// taken apart once for all rows; each row's sums take the same steps
// whatever R is.
//
// `rows` points at level pixel `base` of the sample's first row; `offset`
// holds each column's first tap minus base (0..4, so all taps lie within
// base..base+7); `xPairs[p]` each column's horizontal taps 2p and 2p + 1,
// doubled, as 16-bit halves; `rowTaps[r][j]` row r's vertical tap j,
// doubled, in both halves. The high half of the product of two doubled taps
// is (x * y) >> 14, the pair weight, since doubled taps fit 16 bits.
template <int C, int R>
__attribute__((target("avx2"))) inline void LevelSumsRows(const std::uint32_t* rows, int stride, __m256i offset,
                                                          const __m256i xPairs[2],
                                                          const std::uint32_t* const* rowTaps, __m256i* totals)
{
    constexpr int kPass = std::min(R, std::max(1, kLevelPassAccumulators / C));
    LevelSumsPass<C, kPass>(rows, stride, offset, xPairs, rowTaps, totals);
    if constexpr (R > kPass)
        LevelSumsRows<C, R - kPass>(rows, stride, offset, xPairs, rowTaps + kPass, totals + kPass);
}

// The same for one output row.
template <int C>
__attribute__((target("avx2"))) inline __m256i LevelSums(const std::uint32_t* rows, int stride,
                                                         __m256i offset, const __m256i xPairs[2],
                                                         const std::uint32_t* rowTaps)
{
    __m256i total;
    LevelSumsRows<C, 1>(rows, stride, offset, xPairs, &rowTaps, &total);
    return total;
}

// Channels 0..C-1 of eight pixels moved by each pixel's change (-1024..1024)
// and clamped to 0..255; the bytes past C stay as they are.
template <int C> __attribute__((target("avx2"))) inline __m256i AddToChannels(__m256i pixels, __m256i change)
{
    // Each change in both 16-bit halves of its lane, then in all four
    // channel words of its pixel, in the order the byte unpacks leave them.
    const __m256i both =
        _mm256_or_si256(_mm256_and_si256(change, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(change, 16));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        _mm256_add_epi16(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi32(both, both));
    const __m256i high =
        _mm256_add_epi16(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi32(both, both));
    const __m256i moved = _mm256_packus_epi16(low, high);
    if constexpr (C == 4)
        return moved;
    else
        return _mm256_blendv_epi8(moved, pixels,
                                  _mm256_set1_epi32(static_cast<int>(~((1u << (8 * C)) - 1u))));
}

}  // namespace trellis::columns8

template <int C, int R>
__attribute__((target("avx2"))) inline bool TrellisEngine::AddDetailColumnsAvx2(const DetailRow* const* rows,
                                                                               std::uint32_t* const* out,
                                                                               int column) const
{
    using namespace trellis::columns8;
    // Every tap of the eight columns must lie in one piece of eight level
    // pixels inside the row; otherwise (a strong reduction, a row end) the
    // per-pixel path takes the group.
    int base[3];
    for (int k = 0; k < 3; ++k) {
        const int* levelX = &m_detailColumns[k].levelX[column];
        base[k] = std::min(levelX[0], m_levelWidth[k] - 8);
        if (base[k] < 0 || levelX[7] - base[k] > 4)
            return false;
    }
    __m256i shared[R];
    for (int r = 0; r < R; ++r)
        shared[r] = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
        const DetailColumns& columns = m_detailColumns[k];
        const __m256i offset =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.levelX[column])),
                             _mm256_set1_epi32(base[k]));
        const __m256i xPairs[2] = {
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.doubledTapPairs[0][column])),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.doubledTapPairs[1][column]))};
        // The rows share their level rows (the caller sees to it).
        const std::uint32_t* levelRows =
            m_view.level[k] + static_cast<std::ptrdiff_t>(rows[0]->levelY[k]) * m_levelWidth[k] + base[k];
        const std::uint32_t* rowTaps[R];
        for (int r = 0; r < R; ++r)
            rowTaps[r] = rows[r]->doubledRowTaps[k];
        __m256i level[R];
        LevelSumsRows<C, R>(levelRows, m_levelWidth[k], offset, xPairs, rowTaps, level);
        // The rows' noise shares the lattice rows they have in common.
        trellis::noise8::ColumnNoise noise = DetailNoise8(k, column);
        for (int r = 0; r < R; ++r) {
            // A level without texture (s = 0) adds nothing, whatever its
            // noise, so the noise is only made where some column needs it.
            // (n s) >> 9 is the per-pixel (2 n (64 s >> 2)) >> 14.
            if (_mm256_testz_si256(level[r], level[r]))
                continue;
            const NoiseAxis& y = rows[r]->noiseY[k];
            const __m256i rowNoise = noise.Row(y.hash, y.hashNext, y.fraction, y.curve);
            shared[r] =
                _mm256_add_epi32(shared[r], _mm256_srai_epi32(_mm256_mullo_epi32(rowNoise, level[r]), 9));
        }
    }
    for (int r = 0; r < R; ++r) {
        // (channel << 14 + shared * amount) >> 14 is channel + (shared * amount) >> 14;
        // a change beyond +-1024 clamps the same way as the exact one.
        __m256i change = _mm256_srai_epi32(_mm256_mullo_epi32(shared[r], _mm256_set1_epi32(m_params.m_detail)),
                                           trellis::kQ14Shift);
        change = _mm256_min_epi32(_mm256_max_epi32(change, _mm256_set1_epi32(-1024)), _mm256_set1_epi32(1024));
        if (_mm256_testz_si256(change, change))
            continue;
        __m256i* pixels = reinterpret_cast<__m256i*>(out[r] + column);
        _mm256_storeu_si256(pixels, AddToChannels<C>(_mm256_loadu_si256(pixels), change));
    }
    return true;
}
#endif
