#pragma once
// The adaptive interpolator on eight neighbouring output columns of one row
// at once, for the AVX2 row loops.
//
// The per-pixel form (trellisavx2.h) puts one pixel's channels in the lanes
// of a register and leaves most of it idle. Here a register holds one
// channel of eight output pixels, 32-bit lane i for column i, so every
// instruction does eight pixels' work. The arithmetic per pixel is exactly
// the scalar one (trellispixel.h): the same 16-bit pair weights times the
// same channel bytes summed in 32 bits, the same rounding, blend, float
// division and curve lookups, so the bytes are the same.
//
// Why the gathering of inputs is cheap: within a row the vertical phase is
// the row's and each column's horizontal phase is fixed for the run, so a
// column's pair weights are those of its phase slot in the row's tables
// (picked by `vpermd` when the row has few slots) or its own taps times the
// row's (a few multiplies otherwise). And an enlargement moves less than one
// source pixel per output column, so the source pixels under tap i of eight
// columns lie within eight neighbouring words: one load and one `vpermd` by
// (xi - xi of column 0).
#include <cstdint>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trelliskernels.h"
#include "common/trellis/trellispixel.h"

#if TRELLIS_HAS_AVX2_PATH

namespace trellis::columns {

// Output columns per group.
inline constexpr int kGroup = 8;
inline constexpr int kSmoothPairs = kBSplineTaps * kBSplineTaps / 2;
inline constexpr int kSharpPairs = kLanczosTaps * kLanczosTaps / 2;

// The pair weights of one group of columns: lane i of entry k holds pair k
// (two 16-bit weights) of column i.
struct GroupWeights {
    __m256i smooth[kSmoothPairs];
    __m256i sharp[kSharpPairs];
};

// The pair weights of a row's phase slots, handed out for eight columns at
// a time. With at most eight slots (every integer factor and many others)
// each pair's weights of all slots fit one register, and one `vpermd` by the
// columns' slots picks them.
class RowPairWeights {
public:
    static bool Fits(int slots) { return slots <= kGroup; }

    __attribute__((target("avx2"))) RowPairWeights(const BlockWeights<kBSplineTaps>* smooth,
                                                   const BlockWeights<kLanczosTaps>* sharp, int slots)
    {
        alignas(32) std::int32_t lanes[kGroup] = {};
        for (int k = 0; k < kSmoothPairs; ++k) {
            for (int s = 0; s < slots; ++s)
                lanes[s] = _mm_cvtsi128_si32(smooth[s].pairs[k]);
            m_smoothBySlot[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
        }
        for (int k = 0; k < kSharpPairs; ++k) {
            for (int s = 0; s < slots; ++s)
                lanes[s] = _mm_cvtsi128_si32(sharp[s].pairs[k]);
            m_sharpBySlot[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
        }
    }

    // The weights of eight columns whose phase slots are `slots`.
    __attribute__((target("avx2"))) void ForColumns(__m256i slots, GroupWeights& weights) const
    {
        for (int k = 0; k < kSmoothPairs; ++k)
            weights.smooth[k] = _mm256_permutevar8x32_epi32(m_smoothBySlot[k], slots);
        for (int k = 0; k < kSharpPairs; ++k)
            weights.sharp[k] = _mm256_permutevar8x32_epi32(m_sharpBySlot[k], slots);
    }

    // Pair k of eight columns whose phase slots are `slots`.
    __attribute__((target("avx2"))) __m256i Smooth(int k, __m256i slots) const
    {
        return _mm256_permutevar8x32_epi32(m_smoothBySlot[k], slots);
    }
    __attribute__((target("avx2"))) __m256i Sharp(int k, __m256i slots) const
    {
        return _mm256_permutevar8x32_epi32(m_sharpBySlot[k], slots);
    }

private:
    __m256i m_smoothBySlot[kSmoothPairs];
    __m256i m_sharpBySlot[kSharpPairs];
};

// The pair weights of an N x N block for eight columns, from the columns'
// taps (columnTaps[t] points at tap t of the first column, the others
// follow) and the row's: (xTap * yTap) >> 14 per tap, two taps to a lane.
// Used where the row's phases are too many for registers; a gather from the
// row's tables is several times slower.
template <int N>
__attribute__((target("avx2"))) inline void PairsFromTaps(const std::int32_t* const* columnTaps,
                                                          const std::int32_t* yTaps, __m256i* pairs)
{
    __m256i x[N];
    for (int t = 0; t < N; ++t)
        x[t] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnTaps[t]));
    for (int j = 0; j < N; ++j) {
        const __m256i y = _mm256_set1_epi32(yTaps[j]);
        for (int i = 0; i < N; i += 2) {
            const __m256i low = _mm256_srai_epi32(_mm256_mullo_epi32(x[i], y), kQ14Shift);
            const __m256i high = _mm256_srai_epi32(_mm256_mullo_epi32(x[i + 1], y), kQ14Shift);
            pairs[j * N / 2 + i / 2] = _mm256_blend_epi16(low, _mm256_slli_epi32(high, 16), 0xAA);
        }
    }
}

// The maps the adaptive interpolator reads, all of one stride.
struct AdaptiveMaps {
    const std::uint32_t* upper;  // upper envelope
    const std::uint32_t* lower;  // lower envelope
    const std::uint32_t* edge;
    const std::uint32_t* source;
    int stride;
    const std::int32_t* curve;  // the raised-sine curve of RefineEdge
    int curveShift;
};

// Channels 0..C-1 of eight pixels, one register each.
template <int C> struct Planes {
    __m256i channel[C];
};

// Whether the loads of a group whose columns start at map column xi0 stay
// inside the map's row: the Lanczos taps reach two pixels left of the
// first column, and the 8-word load of the last tap ten pixels right of it.
// The columns must also lie within eight neighbouring pixels, which every
// enlargement gives.
inline bool GroupFitsRow(int xi0, int xiLast, int width)
{
    // Columns never step back, so the first and last bound the others.
    return xi0 >= kLanczosTaps / 2 - 1 && static_cast<unsigned>(xiLast - xi0) < kGroup &&
           xi0 + kLanczosTaps / 2 + kGroup <= width;
}

// The N x N convolutions of eight columns.
//
// The work is mostly getting the pixels into shape: per tap pair, one load
// and one `vpermd` for each tap puts the pixels under taps i and i + 1 of
// every column into a and b; a blend and one byte mask or shift then leave
// one channel of a and b as the two 16-bit halves that `vpmaddwd` pairs
// with the two weights. Output rows of the same source row (an enlargement
// makes several) use the same pixels with other weights, so the pixels are
// shaped once (ShapeBlock) and each row multiplies them by its own weights
// (ConvolveShaped).

// The pixels under one N x N block of eight columns, shaped once for all
// the output rows of their source row: pair[k][c] holds channel c of the
// pixels under tap pair k (row j = 2k / N, taps i and i + 1) as the two
// 16-bit halves of each lane, ready for `vpmaddwd` with the pair weights.
// The whole group's blocks take a few kilobytes and stay in the first-level
// cache while its rows are made.
template <int C, int N> struct ShapedBlock {
    __m256i pair[N * N / 2][C];
};

// Shapes the block whose column i starts at (x0 + offset[i], y0).
template <int C, int N>
__attribute__((target("avx2"))) inline void ShapeBlock(const std::uint32_t* map, int stride, int x0, int y0,
                                                       __m256i offset, ShapedBlock<C, N>& block)
{
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    for (int j = 0; j < N; ++j) {
        const std::uint32_t* row = map + static_cast<std::ptrdiff_t>(y0 + j) * stride + x0;
        for (int i = 0; i < N; i += 2) {
            const __m256i a = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)), offset);
            const __m256i b = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 1)), offset);
            __m256i* channel = block.pair[j * N / 2 + i / 2];
            const __m256i first = _mm256_blend_epi16(a, _mm256_slli_epi32(b, 16), 0xAA);
            channel[0] = _mm256_and_si256(first, lowBytes);
            if constexpr (C > 1)
                channel[1] = _mm256_srli_epi16(first, 8);
            if constexpr (C > 2) {
                const __m256i second = _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA);
                channel[2] = _mm256_and_si256(second, lowBytes);
                if constexpr (C > 3)
                    channel[3] = _mm256_srli_epi16(second, 8);
            }
        }
    }
}

// The convolutions of M shaped blocks with the pair weights of row `row`
// of `rowsWeights`, PackSum per channel into result[m]. Each weight is
// fetched once for all the blocks and channels it multiplies.
template <int C, int N, int M, class RowsWeights>
__attribute__((target("avx2"))) inline void ConvolveShaped(const ShapedBlock<C, N>* const* blocks,
                                                           const RowsWeights& rowsWeights, int row,
                                                           Planes<C>* result)
{
    // Unrolled, and pinned to registers pair by pair: left to itself the
    // compiler keeps the sums on the stack.
    __m256i sums[M][C];
    for (int m = 0; m < M; ++m)
        for (int c = 0; c < C; ++c)
            sums[m][c] = _mm256_setzero_si256();
#pragma GCC unroll 18
    for (int k = 0; k < N * N / 2; ++k) {
        __m256i weights;
        if constexpr (N == kLanczosTaps)
            weights = rowsWeights.Sharp(row, k);
        else
            weights = rowsWeights.Smooth(row, k);
        for (int m = 0; m < M; ++m)
            for (int c = 0; c < C; ++c) {
                sums[m][c] = _mm256_add_epi32(sums[m][c], _mm256_madd_epi16(blocks[m]->pair[k][c], weights));
                asm("" : "+x"(sums[m][c]));
            }
    }
    for (int m = 0; m < M; ++m)
        for (int c = 0; c < C; ++c) {
            const __m256i shifted =
                _mm256_srai_epi32(_mm256_add_epi32(sums[m][c], _mm256_set1_epi32(kQ14Half)), kQ14Shift);
            result[m].channel[c] =
                _mm256_min_epi32(_mm256_max_epi32(shifted, _mm256_setzero_si256()), _mm256_set1_epi32(255));
        }
}

// The adaptive interpolator (AdaptiveAt) of eight columns of map row yi
// whose map columns are xi0 + offset[i], for R output rows of that map row:
// row r's pair weights are weights.Smooth(r, k) and weights.Sharp(r, k)
// and its pixels go to out[r][0..7].
//
// The pixels are shaped once for all rows; then each row is convolved,
// blended and stored before the next, so its five results stay in
// registers instead of waiting on the stack for the other rows'.
template <int C, int R, class RowsWeights>
__attribute__((target("avx2"))) inline void
AdaptiveRowsColumnsWith(const AdaptiveMaps& maps, int xi0, int yi, __m256i offset, const RowsWeights& weights,
                        std::uint32_t* const* out)
{
    const int s = maps.stride;
    struct {
        ShapedBlock<C, kBSplineTaps> upper, lower, edge, bspline;
        ShapedBlock<C, kLanczosTaps> lanczos;
    } shaped;
    ShapeBlock<C, kBSplineTaps>(maps.upper, s, xi0 - 1, yi - 1, offset, shaped.upper);
    ShapeBlock<C, kBSplineTaps>(maps.lower, s, xi0 - 1, yi - 1, offset, shaped.lower);
    ShapeBlock<C, kBSplineTaps>(maps.edge, s, xi0 - 1, yi - 1, offset, shaped.edge);
    ShapeBlock<C, kBSplineTaps>(maps.source, s, xi0 - 1, yi - 1, offset, shaped.bspline);
    ShapeBlock<C, kLanczosTaps>(maps.source, s, xi0 - 2, yi - 2, offset, shaped.lanczos);
    // Four blocks of up to three channels keep their sums in registers;
    // four channels go two blocks at a time.
    constexpr int kBlocksPerPass = C < 4 ? 4 : 2;
    const ShapedBlock<C, kBSplineTaps>* smooth[4] = {&shaped.upper, &shaped.lower, &shaped.edge,
                                                     &shaped.bspline};
    for (int r = 0; r < R; ++r) {
        Planes<C> results[4];  // upper, lower, edge, bspline
        for (int m = 0; m < 4; m += kBlocksPerPass)
            ConvolveShaped<C, kBSplineTaps, kBlocksPerPass>(smooth + m, weights, r, results + m);
        const ShapedBlock<C, kLanczosTaps>* sharp = &shaped.lanczos;
        Planes<C> lanczos;
        ConvolveShaped<C, kLanczosTaps, 1>(&sharp, weights, r, &lanczos);
        __m256i word = _mm256_setzero_si256();
        for (int c = 0; c < C; ++c) {
            const __m256i edge = results[2].channel[c];
            const __m256i blended = lanes::BlendByEdge(lanczos.channel[c], results[3].channel[c], edge);
            const __m256i refined = lanes::RefineEdge(blended, results[1].channel[c], results[0].channel[c],
                                                      edge, maps.curve, maps.curveShift);
            word = _mm256_or_si256(word, _mm256_slli_epi32(refined, 8 * c));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[r]), word);
    }
}

// The pair weights of R rows, made beforehand.
struct MadeRowsWeights {
    const GroupWeights* rows;
    __attribute__((target("avx2"))) __m256i Smooth(int r, int k) const { return rows[r].smooth[k]; }
    __attribute__((target("avx2"))) __m256i Sharp(int r, int k) const { return rows[r].sharp[k]; }
};

// The pair weights of R rows picked from each row's tables as they are
// used, so they never go through the stack.
struct PickedRowsWeights {
    const RowPairWeights* const* rows;
    __m256i slots;
    __attribute__((target("avx2"))) __m256i Smooth(int r, int k) const { return rows[r]->Smooth(k, slots); }
    __attribute__((target("avx2"))) __m256i Sharp(int r, int k) const { return rows[r]->Sharp(k, slots); }
};

template <int C, int R>
__attribute__((target("avx2"))) inline void AdaptiveRowsColumns(const AdaptiveMaps& maps, int xi0, int yi,
                                                                __m256i offset, const GroupWeights* weights,
                                                                std::uint32_t* const* out)
{
    AdaptiveRowsColumnsWith<C, R>(maps, xi0, yi, offset, MadeRowsWeights{weights}, out);
}

// The same for one output row.
template <int C>
__attribute__((target("avx2"))) inline void AdaptiveColumns(const AdaptiveMaps& maps, int xi0, int yi,
                                                            __m256i offset, const GroupWeights& weights,
                                                            std::uint32_t* out)
{
    AdaptiveRowsColumns<C, 1>(maps, xi0, yi, offset, &weights, &out);
}

}  // namespace trellis::columns

#endif
