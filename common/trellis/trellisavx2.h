#pragma once
// The AVX2 form of the engine's block convolution, chosen at run time.
//
// Debian builds for baseline x86-64, so this code is compiled for AVX2
// function by function (GCC's target attribute) and only runs after a CPU
// check (trellis::UseWideVectors). The row loops that use it are compiled
// twice: once as usual and once inside an AVX2 function that inlines
// everything it calls ("flatten"), so no AVX2 instruction leaks into code
// that runs on older processors.
//
// The arithmetic is the SSE2 path's: 16-bit pixel channels times 16-bit pair
// weights, summed in 32 bits. Integer sums do not depend on their order, so
// both paths give the same bytes.
#include <cstddef>
#include <cstdint>

#include "common/trellis/trellispixel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TRELLIS_HAS_AVX2_PATH 1
// An AVX2 entry point that inlines the whole call tree below it.
#define TRELLIS_AVX2_FLATTEN __attribute__((target("avx2"), flatten))
#else
#define TRELLIS_HAS_AVX2_PATH 0
#endif

namespace trellis {

// The convolution every row loop uses unless told otherwise.
struct BaselineConvolver {
    static constexpr bool kWide = false;
    template <int C, int N>
    static std::uint32_t Apply(const std::uint32_t* map, int x0, int y0, int stride, const BlockWeights<N>& w)
    {
        return ConvolveWeighted<C, N>(map, x0, y0, stride, w);
    }
};

#if TRELLIS_HAS_AVX2_PATH

struct Avx2Convolver {
    static constexpr bool kWide = true;
    // Four neighbouring pixels of a row, loaded into both halves of a
    // register, are spread so that each half holds two pixels' channels as
    // interleaved 16-bit lanes (a0 b0 a1 b1 a2 b2 a3 b3): the low half
    // pixels 0 and 1, the high half pixels 2 and 3. One multiply-add with the
    // two pair weights of those taps then gives every channel's partial sum.
    template <int C, int N>
    __attribute__((target("avx2"))) static std::uint32_t Apply(const std::uint32_t* map, int x0, int y0,
                                                               int stride, const BlockWeights<N>& w)
    {
        if constexpr (C == 1)
            return ConvolveWeighted<C, N>(map, x0, y0, stride, w);
        else
            return PackSums<C>(Sums<N>(map, x0, y0, stride, w));
    }

    // The channel sums of Apply (Q14, before rounding), channel c in lane c.
    template <int N>
    __attribute__((target("avx2"))) static __m128i Sums(const std::uint32_t* map, int x0, int y0, int stride,
                                                        const BlockWeights<N>& w)
    {
        {
            static_assert(N == 4 || N == 6, "blocks of 4 or 6 taps");
            const std::uint32_t* block = map + static_cast<std::ptrdiff_t>(y0) * stride + x0;
            const __m256i spreadFour =
                _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 8, -1, 12, -1, 9, -1,
                                 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
            // Two pixels in each half (the last two taps of two rows).
            const __m256i spreadTwo =
                _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1, -1,
                                 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
            __m256i acc = _mm256_setzero_si256();
            for (int j = 0; j < N; ++j) {
                const std::uint32_t* row = block + static_cast<std::ptrdiff_t>(j) * stride;
                const __m128i* pairs = &w.pairs[j * N / 2];
                const __m256i four =
                    _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
                const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs));
                acc =
                    _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(four, spreadFour), weights));
            }
            if constexpr (N == 6) {
                for (int j = 0; j < N; j += 2) {
                    const std::uint32_t* upper = block + static_cast<std::ptrdiff_t>(j) * stride + 4;
                    const std::uint32_t* lower = upper + stride;
                    const __m256i two = _mm256_inserti128_si256(
                        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper))),
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower)), 1);
                    const __m256i weights = _mm256_inserti128_si256(
                        _mm256_castsi128_si256(w.pairs[j * 3 + 2]), w.pairs[(j + 1) * 3 + 2], 1);
                    acc = _mm256_add_epi32(acc,
                                           _mm256_madd_epi16(_mm256_shuffle_epi8(two, spreadTwo), weights));
                }
            }
            return _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        }
    }
};

// The adaptive interpolator's per-pixel arithmetic on many lanes at once:
// one pixel's channels (channel c in 32-bit lane c) or one channel of eight
// pixels. Every step is the scalar one (trellispixel.h) lane by lane, so the
// bytes are the same.
namespace lanes {

// PackSum per lane, channels past C set to 0.
template <int C> __attribute__((target("avx2"))) inline __m128i FromSums(__m128i sums)
{
    const __m128i shifted = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kQ14Half)), kQ14Shift);
    const __m128i clamped = _mm_min_epi32(_mm_max_epi32(shifted, _mm_setzero_si128()), _mm_set1_epi32(255));
    if constexpr (C == 4)
        return clamped;
    else
        return _mm_and_si128(clamped, _mm_setr_epi32(C > 0 ? -1 : 0, C > 1 ? -1 : 0, C > 2 ? -1 : 0, 0));
}

// Lanes of 0..255 back to a pixel word.
__attribute__((target("avx2"))) inline std::uint32_t ToWord(__m128i values)
{
    const __m128i zero = _mm_setzero_si128();
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(values, zero), zero)));
}

// The sum of the four lanes.
__attribute__((target("avx2"))) inline int Sum(__m128i values)
{
    const __m128i pairs = _mm_add_epi32(values, _mm_shuffle_epi32(values, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1))));
}

// Channels 0..C-1 of the pixel moved by `change` and clamped to 0..255; the
// bytes past C stay as they are.
template <int C> __attribute__((target("avx2"))) inline std::uint32_t AddToChannels(std::uint32_t pixel, int change)
{
    const __m128i channels = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(pixel)));
    const __m128i moved = _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(channels, _mm_set1_epi32(change)),
                                                      _mm_setzero_si128()),
                                        _mm_set1_epi32(255));
    const std::uint32_t word = ToWord(moved);
    if constexpr (C == 4)
        return word;
    else {
        const std::uint32_t mask = (1u << (8 * C)) - 1u;
        return (word & mask) | (pixel & ~mask);
    }
}

// BlendByEdge, lane by lane. (smooth - sharp) fits the low 16 bits of a
// lane and the edge (0..255) has a zero high half, so a 16-bit multiply-add
// gives their 32-bit product.
__attribute__((target("avx2"))) inline __m256i BlendByEdge(__m256i sharp, __m256i smooth, __m256i edge)
{
    const __m256i value =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(sharp, 8),
                                           _mm256_madd_epi16(_mm256_sub_epi32(smooth, sharp), edge)),
                          8);
    return _mm256_and_si256(value, _mm256_set1_epi32(255));
}

// RefineEdge, lane by lane. A lane outside its envelope keeps its value; its
// division and table lookups are made harmless (0 / 1, index 0) and their
// results unused.
__attribute__((target("avx2"))) inline __m256i RefineEdge(__m256i pixel, __m256i lower, __m256i upper,
                                                          __m256i edge, const std::int32_t* curve,
                                                          int curveShift)
{
    const __m256i one = _mm256_set1_epi32(kQ14One);
    const __m256i swapped = _mm256_cmpgt_epi32(lower, upper);
    const __m256i middle = _mm256_srai_epi32(_mm256_add_epi32(lower, upper), 1);
    const __m256i lo = _mm256_blendv_epi8(lower, middle, swapped);
    const __m256i hi = _mm256_blendv_epi8(upper, middle, swapped);
    const __m256i outside =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(lo, pixel), _mm256_cmpgt_epi32(pixel, hi)),
                        _mm256_cmpeq_epi32(lo, hi));
    if (_mm256_movemask_epi8(outside) == -1)
        return pixel;
    const __m256i range = _mm256_blendv_epi8(_mm256_sub_epi32(hi, lo), _mm256_set1_epi32(1), outside);
    const __m256i offset = _mm256_andnot_si256(outside, _mm256_sub_epi32(pixel, lo));

    // Curve strength in Q14, as in RefineEdge.
    const __m256i e64 = _mm256_slli_epi32(edge, 6);
    __m256i k = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_add_epi32(e64, _mm256_set1_epi32(32768)),
                                                     _mm256_add_epi32(e64, _mm256_set1_epi32(1638))),
                                  kQ14Shift);
    // The division is exact in float (see RefineEdge).
    __m256i t = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(offset, kQ14Shift)), _mm256_cvtepi32_ps(range)));
    const __m128i shift = _mm_cvtsi32_si128(curveShift);
    // k stays below 4 x 2^14, so at most three whole steps along the curve.
    for (int step = 0; step < 3; ++step) {
        const __m256i more = _mm256_cmpgt_epi32(k, one);
        if (_mm256_movemask_epi8(more) == 0)
            break;
        const __m256i stepped = _mm256_i32gather_epi32(curve, _mm256_sra_epi32(t, shift), 4);
        t = _mm256_blendv_epi8(t, stepped, more);
        k = _mm256_sub_epi32(k, _mm256_and_si256(more, one));
    }
    const __m256i onCurve = _mm256_i32gather_epi32(curve, _mm256_sra_epi32(t, shift), 4);
    t = _mm256_add_epi32(t,
                         _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(onCurve, t), k), kQ14Shift));
    __m256i refined = _mm256_add_epi32(lo, _mm256_srai_epi32(_mm256_mullo_epi32(t, range), kQ14Shift));
    refined = _mm256_min_epi32(_mm256_max_epi32(refined, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    return _mm256_blendv_epi8(refined, pixel, outside);
}

// The same on one pixel's channels in lanes 0..3; the empty upper lanes
// count as outside their envelope and change nothing.
__attribute__((target("avx2"))) inline __m128i BlendByEdge(__m128i sharp, __m128i smooth, __m128i edge)
{
    return _mm256_castsi256_si128(BlendByEdge(_mm256_zextsi128_si256(sharp), _mm256_zextsi128_si256(smooth),
                                              _mm256_zextsi128_si256(edge)));
}

__attribute__((target("avx2"))) inline __m128i RefineEdge(__m128i pixel, __m128i lower, __m128i upper,
                                                          __m128i edge, const std::int32_t* curve,
                                                          int curveShift)
{
    return _mm256_castsi256_si128(RefineEdge(_mm256_zextsi128_si256(pixel), _mm256_zextsi128_si256(lower),
                                             _mm256_zextsi128_si256(upper), _mm256_zextsi128_si256(edge),
                                             curve, curveShift));
}

}  // namespace lanes

#endif

}  // namespace trellis
