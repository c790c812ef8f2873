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
        if constexpr (C == 1) {
            return ConvolveWeighted<C, N>(map, x0, y0, stride, w);
        } else {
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
            const __m128i total =
                _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
            return PackSums<C>(total);
        }
    }
};

#endif

}  // namespace trellis
