#pragma once
// The second half of sharpening one span of a row, with AVX2: the weighted
// sum of the folded kernel rows, the band taken from the column minima and
// maxima, and the limited result, sixteen output samples at a time in
// registers. The plain loops make one pass over the span for each kernel
// entry, storing and reloading the sums every time; here each sum stays in
// a register until its sample is written.
//
// The bytes are those of the plain loops: the sums are the same integer
// products added in another order, and with 32-bit sums (the only ones
// taken here) every order gives the same total, since even a partial sum
// that wrapped around would come back when the total fits, which the mask
// checks before it chooses 32-bit sums.
#include <cstddef>
#include <cstdint>

namespace unsharp {

struct FoldedSpan {
    const std::uint32_t* folded;     // r + 1 rows of `extent` samples: rows i and n-1-i added
    const std::uint16_t* columnMin;  // per widened sample: the minimum down the band's rows
    const std::uint16_t* columnMax;  // and the maximum
    std::size_t extent;              // widened samples a row of `folded` holds
    std::size_t count;               // output samples of the span
};

struct SpanKernel {
    const int* weights;  // n x n, row by row, 4096 = 1.0
    int r;               // radius; n = 2r + 1
    int channels;        // samples per pixel: the distance of neighbouring columns
    int bandFirst;       // the band's columns, first..last of the kernel's
    int bandLast;
    int bandOffset;  // (4096 - 80 %) x the largest sample
};

// The largest kernel radius taken here; wider kernels take the plain loops.
constexpr int kMaxFusedRadius = 16;

// out[0..count) for 8- and 16-bit samples.
#if defined(__x86_64__) || defined(__i386__)
void ConvolveAndLimitAvx2(const SpanKernel& kernel, const FoldedSpan& span, std::uint16_t* out);
void ConvolveAndLimitAvx2(const SpanKernel& kernel, const FoldedSpan& span, std::uint8_t* out);
#endif

}  // namespace unsharp
