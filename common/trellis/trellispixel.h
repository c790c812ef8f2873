#pragma once
// Per-pixel building blocks of the Trellis engine, inline so the row loops
// can be specialised on the channel count and unrolled by the compiler.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/trellis/trellisfixed.h"

namespace trellis {

// Weight of every tap pair of an N x N block: (xTap * yTap) >> 14, computed
// per pair so the result does not depend on any factoring.
template <int N>
inline void PairWeights(const std::int32_t* xTaps, const std::int32_t* yTaps, std::int32_t* weights)
{
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            weights[j * N + i] = (xTaps[i] * yTaps[j]) >> kQ14Shift;
}

// A Q14 channel sum back to a byte, rounded and clamped.
inline std::uint32_t PackSum(std::int32_t sum)
{
    std::int32_t s = sum + kQ14Half;
    if (s < 0)
        return 0;
    if (s > kQ14Max255)
        return 255;
    return static_cast<std::uint32_t>(s >> kQ14Shift);
}

#if defined(__SSE2__)
// PackSum for four channel sums at once: the arithmetic shift leaves negative
// sums negative and large ones at least 255, and the two saturating packs
// clamp them to 0 and 255. Channels past C come out as 0.
template <int C> inline std::uint32_t PackSums(__m128i sums)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i shifted = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kQ14Half)), kQ14Shift);
    const auto bytes = static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(shifted, zero), zero)));
    if constexpr (C == 4)
        return bytes;
    else
        return bytes & ((1u << (8 * C)) - 1u);
}
#endif

// The pair weights of one N x N block, also laid out for the SIMD path: two
// neighbouring taps of a row share one 32-bit lane pair. Every pair weight of
// the engine's kernels lies within -16384..16384, so it fits 16 bits, and
// channel bytes times weights summed in 32 bits stay exact.
template <int N> struct BlockWeights {
    std::int32_t weights[N * N];
#if defined(__SSE2__)
    __m128i pairs[N * N / 2];
#endif

    BlockWeights(const std::int32_t* xTaps, const std::int32_t* yTaps)
    {
        PairWeights<N>(xTaps, yTaps, weights);
#if defined(__SSE2__)
        for (int k = 0; k < N * N / 2; ++k) {
            std::uint32_t low = static_cast<std::uint16_t>(weights[2 * k]);
            std::uint32_t high = static_cast<std::uint16_t>(weights[2 * k + 1]);
            pairs[k] = _mm_set1_epi32(static_cast<int>(low | (high << 16)));
        }
#endif
    }
};

// The N x N block of `map` with top-left pixel (x0, y0), weighted by the
// block's pair weights. Channels past C come out as 0.
template <int C, int N>
inline std::uint32_t ConvolveWeighted(const std::uint32_t* map, int x0, int y0, int stride,
                                      const BlockWeights<N>& w)
{
    const std::uint32_t* block = map + static_cast<std::ptrdiff_t>(y0) * stride + x0;
    std::int32_t sum[4] = {0, 0, 0, 0};
#if defined(__SSE2__)
    if constexpr (C > 1) {
        static_assert(N % 2 == 0, "taps are processed in pairs");
        const __m128i zero = _mm_setzero_si128();
        __m128i acc = zero;
        // Two pixels a, b as 16-bit lanes a0 b0 a1 b1 a2 b2 a3 b3, so one
        // multiply-add gives a_c * wa + b_c * wb for all four channels.
        auto interleave = [](__m128i twoPixels) {
            return _mm_unpacklo_epi16(twoPixels, _mm_srli_si128(twoPixels, 8));
        };
        for (int j = 0; j < N; ++j) {
            const std::uint32_t* row = block + static_cast<std::ptrdiff_t>(j) * stride;
            const __m128i* pair = &w.pairs[j * N / 2];
            int i = 0;
            for (; i + 4 <= N; i += 4, pair += 2) {
                __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(interleave(_mm_unpacklo_epi8(four, zero)), pair[0]));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(interleave(_mm_unpackhi_epi8(four, zero)), pair[1]));
            }
            if (i < N) {
                __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(interleave(_mm_unpacklo_epi8(two, zero)), pair[0]));
            }
        }
        return PackSums<C>(acc);
    } else
#endif
    {
        for (int j = 0; j < N; ++j) {
            const std::uint32_t* row = block + static_cast<std::ptrdiff_t>(j) * stride;
            for (int i = 0; i < N; ++i)
                for (int c = 0; c < C; ++c)
                    sum[c] += Channel(row[i], c) * w.weights[j * N + i];
        }
    }
    std::uint32_t result = 0;
    for (int c = 0; c < C; ++c)
        result |= PackSum(sum[c]) << (8 * c);
    return result;
}

template <int C, int N>
inline std::uint32_t Convolve2D(const std::uint32_t* map, int x0, int y0, int stride,
                                const std::int32_t* xTaps, const std::int32_t* yTaps)
{
    return ConvolveWeighted<C, N>(map, x0, y0, stride, BlockWeights<N>(xTaps, yTaps));
}

// Blends the sharp value toward the smooth one by the edge strength:
// flat areas keep `sharp`, strong edges take `smooth`.
template <int C>
inline std::uint32_t BlendByEdge(std::uint32_t sharp, std::uint32_t smooth, std::uint32_t edge)
{
    std::uint32_t result = 0;
    for (int c = 0; c < C; ++c) {
        int l = Channel(sharp, c);
        int b = Channel(smooth, c);
        int g = Channel(edge, c);
        int value = (256 * l + (b - l) * g) >> 8;
        result |= (static_cast<std::uint32_t>(value) & 255u) << (8 * c);
    }
    return result;
}

// Pushes each channel that lies inside its local envelope [lower, upper]
// toward the nearer bound along an S-curve, more strongly on stronger edges:
// edges get sharper without overshooting the neighbourhood.
template <int C>
inline std::uint32_t RefineEdge(std::uint32_t pixel, std::uint32_t lower, std::uint32_t upper,
                                std::uint32_t edge, const std::int32_t* curve, int curveShift)
{
    std::uint32_t result = pixel;
    for (int c = 0; c < C; ++c) {
        int lo = Channel(lower, c);
        int hi = Channel(upper, c);
        int v = Channel(pixel, c);
        int e = Channel(edge, c);
        if (lo > hi)
            lo = hi = (lo + hi) >> 1;
        if (v < lo || v > hi || lo == hi)
            continue;
        int range = hi - lo;
        // Curve strength in Q14: 0.2 on flat ground, about 3.3 on the strongest edge.
        int k = ((64 * e + 32768) * (64 * e + 1638)) >> kQ14Shift;
        // Exact as a float division: the quotient is at most 2^14, so its
        // rounding error (at most 2^-10) is smaller than the distance 1/range
        // from any other quotient to the next integer. Faster than the
        // integer division.
        int t = static_cast<int>(static_cast<float>((v - lo) << kQ14Shift) / static_cast<float>(range));
        while (k > kQ14One) {
            t = curve[t >> curveShift];
            k -= kQ14One;
        }
        t = t + (((curve[t >> curveShift] - t) * k) >> kQ14Shift);
        int refined = ClampByte(lo + ((t * range) >> kQ14Shift));
        result = (result & ~(255u << (8 * c))) | (static_cast<std::uint32_t>(refined) << (8 * c));
    }
    return result;
}

}  // namespace trellis
