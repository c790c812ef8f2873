#pragma once
// Per-pixel building blocks of the Trellis engine, inline so the row loops
// can be specialised on the channel count and unrolled by the compiler.
#include <cstddef>
#include <cstdint>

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

// The N x N block of `map` with top-left pixel (x0, y0), weighted by pair
// weights. Channels past C come out as 0.
template <int C, int N>
inline std::uint32_t ConvolveWeighted(const std::uint32_t* map, int x0, int y0, int stride,
                                      const std::int32_t* weights)
{
    std::int32_t sum[C] = {};
    const std::uint32_t* block = map + static_cast<std::ptrdiff_t>(y0) * stride + x0;
    for (int j = 0; j < N; ++j) {
        const std::uint32_t* row = block + static_cast<std::ptrdiff_t>(j) * stride;
        for (int i = 0; i < N; ++i) {
            std::uint32_t word = row[i];
            std::int32_t weight = weights[j * N + i];
            for (int c = 0; c < C; ++c)
                sum[c] += Channel(word, c) * weight;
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
    std::int32_t weights[N * N];
    PairWeights<N>(xTaps, yTaps, weights);
    return ConvolveWeighted<C, N>(map, x0, y0, stride, weights);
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
        int t = ((v - lo) << kQ14Shift) / range;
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
