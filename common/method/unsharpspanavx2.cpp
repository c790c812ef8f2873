#include "common/method/unsharpspanavx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>

namespace unsharp {
namespace {

// Kernel weights and the band limiter's factors are fixed point: 4096 = 1.0.
constexpr int kFixedShift = 12;
constexpr int kBandScale = 3276;  // trunc(4096 x 0.8), as in the plain loops

// Output samples that one pass of the loop below makes.
constexpr std::size_t kBlock = 16;

// One output sample the plain way, for spans shorter than a block. The sum
// is formed in unsigned arithmetic, which wraps where a signed partial sum
// could not; the total is the same (see the header).
int ScalarSample(const SpanKernel& kernel, const FoldedSpan& span, std::size_t s)
{
    const int n = 2 * kernel.r + 1;
    const std::size_t channels = std::size_t(kernel.channels);
    std::uint32_t sum = 0;
    for (int i = 0; i <= kernel.r; ++i) {
        const std::uint32_t* row = span.folded + std::size_t(i) * span.extent + s;
        const int* weights = kernel.weights + std::size_t(i) * std::size_t(n);
        for (int j = 0; j < n; ++j) {
            // Columns j and n-1-j of a row weigh alike: the plain loops add
            // them first, which only changes the order.
            sum += row[std::size_t(j) * channels] * std::uint32_t(weights[j]);
        }
    }
    const int value = static_cast<std::int32_t>(sum) >> kFixedShift;
    int lowest = span.columnMin[s + std::size_t(kernel.bandFirst) * channels];
    int highest = span.columnMax[s + std::size_t(kernel.bandFirst) * channels];
    for (int j = kernel.bandFirst + 1; j <= kernel.bandLast; ++j) {
        lowest = std::min<int>(lowest, span.columnMin[s + std::size_t(j) * channels]);
        highest = std::max<int>(highest, span.columnMax[s + std::size_t(j) * channels]);
    }
    const int lo = (kBandScale * lowest) >> kFixedShift;
    const int hi = (kBandScale * highest + kernel.bandOffset) >> kFixedShift;
    return value < lo ? lo : std::min(value, hi);
}

// The kernel's nonzero entries as offsets into the folded rows: a pair of
// columns j and n-1-j of a folded row that the kernel weighs alike, or the
// centre column alone (second == first, counted once).
struct Tap {
    std::size_t first;
    std::size_t second;
    int weight;
};

// (r + 1)^2 entries at most.
struct Taps {
    Tap pairs[(kMaxFusedRadius + 1) * kMaxFusedRadius];
    Tap centres[kMaxFusedRadius + 1];
    int pairCount = 0;
    int centreCount = 0;
};

void MakeTaps(const SpanKernel& kernel, std::size_t extent, Taps& taps)
{
    const int r = kernel.r;
    const std::size_t n = std::size_t(2 * r + 1);
    const std::size_t channels = std::size_t(kernel.channels);
    for (int i = 0; i <= r; ++i) {
        const int* weights = kernel.weights + std::size_t(i) * n;
        const std::size_t row = std::size_t(i) * extent;
        for (int j = 0; j < r; ++j) {
            if (weights[j] != 0)
                taps.pairs[taps.pairCount++] = {row + std::size_t(j) * channels,
                                                row + (n - 1 - std::size_t(j)) * channels, weights[j]};
        }
        if (weights[r] != 0) {
            const std::size_t centre = row + std::size_t(r) * channels;
            taps.centres[taps.centreCount++] = {centre, centre, weights[r]};
        }
    }
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint32_t* samples)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
}

__attribute__((target("avx2"))) inline __m256i Load16(const std::uint16_t* samples)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
}

// The sums shifted to samples and kept inside the band of eight samples:
// value < lo ? lo : min(value, hi).
__attribute__((target("avx2"))) inline __m256i Limit(__m256i sums, __m128i lowest, __m128i highest,
                                                     int bandOffset)
{
    const __m256i scale = _mm256_set1_epi32(kBandScale);
    const __m256i value = _mm256_srai_epi32(sums, kFixedShift);
    const __m256i lo = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_cvtepu16_epi32(lowest), scale), kFixedShift);
    const __m256i hi = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvtepu16_epi32(highest), scale), _mm256_set1_epi32(bandOffset)),
        kFixedShift);
    return _mm256_blendv_epi8(_mm256_min_epi32(value, hi), lo, _mm256_cmpgt_epi32(lo, value));
}

// The limited results of the 16 output samples from s on, as two registers
// of eight 32-bit values.
__attribute__((target("avx2"))) inline void Block(const SpanKernel& kernel, const Taps& taps, const FoldedSpan& span,
                                                  std::size_t s, __m256i& first, __m256i& second)
{
    const std::size_t channels = std::size_t(kernel.channels);
    const std::uint32_t* folded = span.folded + s;
    __m256i sums0 = _mm256_setzero_si256();
    __m256i sums1 = _mm256_setzero_si256();
    for (int t = 0; t < taps.pairCount; ++t) {
        const Tap& tap = taps.pairs[t];
        const __m256i weight = _mm256_set1_epi32(tap.weight);
        const std::uint32_t* a = folded + tap.first;
        const std::uint32_t* b = folded + tap.second;
        sums0 = _mm256_add_epi32(sums0, _mm256_mullo_epi32(_mm256_add_epi32(Load32(a), Load32(b)), weight));
        sums1 = _mm256_add_epi32(sums1, _mm256_mullo_epi32(_mm256_add_epi32(Load32(a + 8), Load32(b + 8)), weight));
    }
    for (int t = 0; t < taps.centreCount; ++t) {
        const Tap& tap = taps.centres[t];
        const __m256i weight = _mm256_set1_epi32(tap.weight);
        sums0 = _mm256_add_epi32(sums0, _mm256_mullo_epi32(Load32(folded + tap.first), weight));
        sums1 = _mm256_add_epi32(sums1, _mm256_mullo_epi32(Load32(folded + tap.first + 8), weight));
    }

    // The band across the window's columns, sixteen 16-bit samples at once.
    const std::uint16_t* minima = span.columnMin + s;
    const std::uint16_t* maxima = span.columnMax + s;
    __m256i lowest = Load16(minima + std::size_t(kernel.bandFirst) * channels);
    __m256i highest = Load16(maxima + std::size_t(kernel.bandFirst) * channels);
    for (int j = kernel.bandFirst + 1; j <= kernel.bandLast; ++j) {
        lowest = _mm256_min_epu16(lowest, Load16(minima + std::size_t(j) * channels));
        highest = _mm256_max_epu16(highest, Load16(maxima + std::size_t(j) * channels));
    }
    first = Limit(sums0, _mm256_castsi256_si128(lowest), _mm256_castsi256_si128(highest), kernel.bandOffset);
    second = Limit(sums1, _mm256_extracti128_si256(lowest, 1), _mm256_extracti128_si256(highest, 1),
                   kernel.bandOffset);
}

// Every result lies between 0 and the largest sample (lo >= 0, and
// hi <= (3276 x max + 820 x max) >> 12 = max), so the packs never saturate.
__attribute__((target("avx2"))) inline void Store(std::uint16_t* out, __m256i first, __m256i second)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

__attribute__((target("avx2"))) inline void Store(std::uint8_t* out, __m256i first, __m256i second)
{
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

template <typename Sample>
__attribute__((target("avx2"))) void ConvolveAndLimit(const SpanKernel& kernel, const FoldedSpan& span,
                                                      Sample* out)
{
    const std::size_t count = span.count;
    if (count < kBlock) {
        for (std::size_t s = 0; s < count; ++s)
            out[s] = Sample(ScalarSample(kernel, span, s));
        return;
    }
    Taps taps;
    MakeTaps(kernel, span.extent, taps);
    // The last block ends at the span's end and may overlap the one before:
    // its samples are computed again, to the same values.
    for (std::size_t s = 0;; s += kBlock) {
        s = std::min(s, count - kBlock);
        __m256i first;
        __m256i second;
        Block(kernel, taps, span, s, first, second);
        Store(out + s, first, second);
        if (s + kBlock >= count)
            break;
    }
}

}  // namespace

void ConvolveAndLimitAvx2(const SpanKernel& kernel, const FoldedSpan& span, std::uint16_t* out)
{
    ConvolveAndLimit(kernel, span, out);
}

void ConvolveAndLimitAvx2(const SpanKernel& kernel, const FoldedSpan& span, std::uint8_t* out)
{
    ConvolveAndLimit(kernel, span, out);
}

}  // namespace unsharp
#endif
