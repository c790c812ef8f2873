#include "common/method/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "common/method/imagerowaccess.h"
#include "common/trellis/columnworkers.h"
#include "common/trellis/trellisthreads.h"

namespace {

// Kernel weights and the band limiter's factors are fixed point: 4096 = 1.0.
constexpr int kFixedShift = 12;
constexpr int kBandScale = 3276;  // trunc(4096 x 0.8)
// Output samples of a row handed to one thread at a time.
constexpr int kSpanSamples = 2048;

int KernelRadiusFor(double radius)
{
    return int(std::trunc(radius + 0.99));
}

// The inner loops below declare their buffers free of overlap, so that the
// compiler turns them into vector code without run-time alias checks.

// Adds the rows that the kernel weighs alike: row i and row n - 1 - i.
template <typename Sample>
void AddRows(uint32_t* __restrict out, const Sample* __restrict a, const Sample* __restrict b, size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        out[s] = uint32_t(a[s]) + uint32_t(b[s]);
    }
}

template <typename Sample> void WidenRow(uint32_t* __restrict out, const Sample* __restrict in, size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        out[s] = in[s];
    }
}

// sums += weight x (left + right), for the columns the kernel weighs alike.
template <typename Accumulator>
void MultiplyAddPair(Accumulator* __restrict sums, const uint32_t* __restrict left,
                     const uint32_t* __restrict right, Accumulator weight, size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        sums[s] += Accumulator(left[s] + right[s]) * weight;
    }
}

template <typename Accumulator>
void MultiplyAdd(Accumulator* __restrict sums, const uint32_t* __restrict in, Accumulator weight,
                 size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        sums[s] += Accumulator(in[s]) * weight;
    }
}

template <typename Sample>
void CopyMinMax(uint16_t* __restrict lowest, uint16_t* __restrict highest, const Sample* __restrict in,
                size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        lowest[s] = highest[s] = in[s];
    }
}

template <typename Sample>
void UpdateMinMax(uint16_t* __restrict lowest, uint16_t* __restrict highest, const Sample* __restrict in,
                  size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        lowest[s] = std::min<uint16_t>(lowest[s], in[s]);
        highest[s] = std::max<uint16_t>(highest[s], in[s]);
    }
}

void CopyPair(uint16_t* __restrict lowest, uint16_t* __restrict highest, const uint16_t* __restrict inLowest,
              const uint16_t* __restrict inHighest, size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        lowest[s] = inLowest[s];
        highest[s] = inHighest[s];
    }
}

void UpdatePair(uint16_t* __restrict lowest, uint16_t* __restrict highest,
                const uint16_t* __restrict inLowest, const uint16_t* __restrict inHighest, size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        lowest[s] = std::min(lowest[s], inLowest[s]);
        highest[s] = std::max(highest[s], inHighest[s]);
    }
}

// The sharpened value, kept between 80 % of the local minimum and 80 % of
// the local maximum plus 20 % of the full range.
template <typename Sample, typename Accumulator>
void LimitToBand(Sample* __restrict out, const Accumulator* __restrict sums,
                 const uint16_t* __restrict lowest, const uint16_t* __restrict highest, int bandOffset,
                 size_t count)
{
    for (size_t s = 0; s < count; ++s) {
        const Accumulator value = sums[s] >> kFixedShift;
        const Accumulator lo = (kBandScale * int(lowest[s])) >> kFixedShift;
        const Accumulator hi = (kBandScale * int(highest[s]) + bandOffset) >> kFixedShift;
        out[s] = Sample(value < lo ? lo : std::min(value, hi));
    }
}

}  // namespace

std::vector<int> MakeUnsharpKernel(double radius, double amount)
{
    const int r = KernelRadiusFor(radius);
    const int n = 2 * r + 1;
    const double radiusSquared = radius * radius;

    std::vector<double> gauss(size_t(n) * size_t(n));
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const double di = i - r;
        for (int j = 0; j < n; ++j) {
            const double dj = j - r;
            const double g =
                std::exp(-3.0 * dj * dj / radiusSquared) * std::exp(-3.0 * di * di / radiusSquared);
            gauss[size_t(i) * n + j] = g;
            total += g;
        }
    }

    // Each entry is truncated toward zero on its own, as the sharpening has
    // always been computed; the sum therefore ends a little above 4096.
    std::vector<int> kernel(gauss.size());
    for (size_t k = 0; k < gauss.size(); ++k) {
        kernel[k] = int(std::trunc(4096.0 * (-amount * gauss[k] / total)));
    }
    const size_t centre = size_t(r) * n + r;
    kernel[centre] = int(std::trunc(4096.0 * (amount + 1.0 - amount * gauss[centre] / total)));
    return kernel;
}

UnsharpMaskPostProcess::UnsharpMaskPostProcess(ImageRowAccess* next) : m_next(next) {}

bool UnsharpMaskPostProcess::Init(const vex::IntRect& rect, const vex::PixelFormat& format)
{
    Release();
    m_bEnabled = false;
    m_bytesPerPixel = format.GetBytesPerPixel();
    m_channels = format.GetSamplesPerPixel();
    m_bitsPerChannel = format.GetBitsPerChannel() == 16 ? 16 : 8;
    m_x = rect.x;
    m_y = rect.y;
    m_width = std::max(rect.width, 0);
    m_height = rect.height;
    m_lastRow = kNoRowYet;
    m_r = 0;
    m_n = 0;
    m_bWideVectors = trellis::UseWideVectors();

    // Written so that NaN turns the mask off as well.
    if (!(m_radius >= 0.01) || !(m_amount >= 0.01)) {
        return true;
    }
    const double radius = std::min(m_radius, kMaxRadius);
    const double amount = std::min(m_amount, kMaxAmount);
    m_r = KernelRadiusFor(radius);
    if (m_r >= m_height) {
        return true;
    }
    // Only whole 8- or 16-bit samples can be sharpened; packed layouts pass.
    if (m_channels <= 0 || m_width == 0 || m_bytesPerPixel != m_channels * m_bitsPerChannel / 8) {
        return true;
    }

    m_n = 2 * m_r + 1;
    m_rowBytes = (m_width + 2 * m_r) * m_bytesPerPixel;
    try {
        m_kernel = MakeUnsharpKernel(radius, amount);

        // Every partial sum lies between the negative and the positive entries'
        // totals times the largest sample; only huge amounts leave int32.
        int64_t positive = 0;
        int64_t negative = 0;
        for (int k : m_kernel) {
            (k > 0 ? positive : negative) += k;
        }
        const int64_t maxSample = (int64_t(1) << m_bitsPerChannel) - 1;
        m_bWideSums = maxSample * positive > std::numeric_limits<int32_t>::max() ||
                      maxSample * -negative > std::numeric_limits<int32_t>::max();

        // n ring rows and one output row in one block, each row starting on a
        // 16-bit boundary.
        const size_t rowWords = (size_t(m_rowBytes) + 1) / 2;
        m_block.assign(rowWords * size_t(m_n + 1), 0);
        m_ring.resize(size_t(m_n));
        for (int i = 0; i < m_n; ++i) {
            m_ring[i] = reinterpret_cast<uint8_t*>(m_block.data() + rowWords * size_t(i));
        }
        m_output = reinterpret_cast<uint8_t*>(m_block.data() + rowWords * size_t(m_n));

        const size_t outSamples = size_t(m_width) * size_t(m_channels);
        if (m_bWideSums) {
            m_sums64.resize(outSamples);
        } else {
            m_sums32.resize(outSamples);
        }
        const size_t ringSamples = size_t(m_width + 2 * m_r) * size_t(m_channels);
        m_folded.resize(ringSamples * size_t(m_r + 1));
        m_columnMin.resize(ringSamples);
        m_columnMax.resize(ringSamples);
        m_bandMin.resize(outSamples);
        m_bandMax.resize(outSamples);
    } catch (const std::bad_alloc&) {
        Release();
        m_r = 0;
        m_n = 0;
        return false;
    }
    m_bEnabled = true;
    return true;
}

void UnsharpMaskPostProcess::Release()
{
    m_kernel = {};
    m_block = {};
    m_ring = {};
    m_output = nullptr;
    m_sums32 = {};
    m_sums64 = {};
    m_folded = {};
    m_columnMin = {};
    m_columnMax = {};
    m_bandMin = {};
    m_bandMax = {};
}

void UnsharpMaskPostProcess::Emit(int row, int width, uint16_t* data)
{
    if (m_next) {
        m_next->WriteRows(m_x, row + m_y, width, data, this);
    }
}

template <typename Sample>
void UnsharpMaskPostProcess::WidenInto(uint8_t* ringRow, const uint8_t* data, int width) const
{
    const size_t pixelBytes = size_t(m_bytesPerPixel);
    uint8_t* out = ringRow;
    for (int i = 0; i < m_r; ++i, out += pixelBytes) {
        std::memcpy(out, data, pixelBytes);
    }
    std::memcpy(out, data, pixelBytes * size_t(width));
    out += pixelBytes * size_t(width);
    const uint8_t* last = data + pixelBytes * size_t(width - 1);
    for (int i = 0; i < m_r; ++i, out += pixelBytes) {
        std::memcpy(out, last, pixelBytes);
    }
}

// The ring moves up by one row; the buffer that falls off the top receives
// the new row, widened on both sides by copies of its edge pixels.
void UnsharpMaskPostProcess::PushRow(const uint8_t* data, int width)
{
    uint8_t* freed = m_ring.front();
    std::move(m_ring.begin() + 1, m_ring.end(), m_ring.begin());
    m_ring.back() = freed;
    if (m_bitsPerChannel == 16) {
        WidenInto<uint16_t>(freed, data, width);
    } else {
        WidenInto<uint8_t>(freed, data, width);
    }
}

// Below the last row the ring moves up while its last row stays: the image's
// bottom row stands r times below itself.
void UnsharpMaskPostProcess::RepeatLastRow()
{
    std::move(m_ring.begin() + 1, m_ring.end(), m_ring.begin());
    m_ring.back() = m_ring[m_ring.size() - 2];
}

// The rows the kernel weighs alike, added (see OutputSpan), and the
// minimum and maximum of every column of the band's window.
template <typename Sample, typename Accumulator> void UnsharpMaskPostProcess::PrepareRow(int width)
{
    const int channels = m_channels;
    const int n = m_n;
    const int r = m_r;
    const size_t ringSamples = size_t(width + 2 * r) * channels;
    uint32_t* folded = m_folded.data();
    for (int i = 0; i < r; ++i) {
        AddRows(folded + size_t(i) * ringSamples, reinterpret_cast<const Sample*>(m_ring[i]),
                reinterpret_cast<const Sample*>(m_ring[n - 1 - i]), ringSamples);
    }
    WidenRow(folded + size_t(r) * ringSamples, reinterpret_cast<const Sample*>(m_ring[r]), ringSamples);

    // The band comes from the central 5 x 5 samples, first down the rows of
    // the window for every column (here), then across its columns. For r = 1
    // the ring is only 3 rows tall and its widened rows 3 columns wide, so
    // the window is clamped to them (the borders hold copies of the edge
    // pixels).
    const int first = BandFirst();
    const int last = BandLast();
    const size_t spanBegin = size_t(first) * channels;
    const size_t spanEnd = size_t(width - 1 + last + 1) * channels;
    uint16_t* columnMin = m_columnMin.data();
    uint16_t* columnMax = m_columnMax.data();
    const size_t spanCount = spanEnd - spanBegin;
    CopyMinMax(columnMin + spanBegin, columnMax + spanBegin,
               reinterpret_cast<const Sample*>(m_ring[first]) + spanBegin, spanCount);
    for (int i = first + 1; i <= last; ++i) {
        UpdateMinMax(columnMin + spanBegin, columnMax + spanBegin,
                     reinterpret_cast<const Sample*>(m_ring[i]) + spanBegin, spanCount);
    }
}

// Output samples begin..end-1 of the row. Every sample reads only the
// prepared rows and columns, so spans can be computed in any order.
template <typename Sample, typename Accumulator>
void UnsharpMaskPostProcess::OutputSpan(int width, size_t begin, size_t end)
{
    const int channels = m_channels;
    const int n = m_n;
    const int r = m_r;
    const size_t count = end - begin;
    Accumulator* sums = nullptr;
    if constexpr (sizeof(Accumulator) == sizeof(int32_t)) {
        sums = m_sums32.data() + begin;
    } else {
        sums = m_sums64.data() + begin;
    }
    std::fill(sums, sums + count, Accumulator(0));

    // Convolution. The kernel is symmetric about its centre row and column
    // (entry i, j equals entries n-1-i, j and i, n-1-j), so rows i and n-1-i
    // are added first and then columns j and n-1-j: (r + 1)^2 multiply-add
    // passes over the row instead of n^2, with the same integer result.
    const size_t ringSamples = size_t(width + 2 * r) * channels;
    const uint32_t* folded = m_folded.data() + begin;
    for (int i = 0; i <= r; ++i) {
        const uint32_t* row = folded + size_t(i) * ringSamples;
        const int* weights = m_kernel.data() + size_t(i) * n;
        for (int j = 0; j < r; ++j) {
            if (weights[j] != 0) {
                MultiplyAddPair(sums, row + size_t(j) * channels, row + size_t(n - 1 - j) * channels,
                                Accumulator(weights[j]), count);
            }
        }
        MultiplyAdd(sums, row + size_t(r) * channels, Accumulator(weights[r]), count);
    }

    // The band across the window's columns.
    const int first = BandFirst();
    const int last = BandLast();
    const uint16_t* columnMin = m_columnMin.data() + begin;
    const uint16_t* columnMax = m_columnMax.data() + begin;
    uint16_t* bandMin = m_bandMin.data() + begin;
    uint16_t* bandMax = m_bandMax.data() + begin;
    CopyPair(bandMin, bandMax, columnMin + size_t(first) * channels, columnMax + size_t(first) * channels,
             count);
    for (int j = first + 1; j <= last; ++j) {
        const size_t offset = size_t(j) * channels;
        UpdatePair(bandMin, bandMax, columnMin + offset, columnMax + offset, count);
    }

    const int maxSample = (1 << m_bitsPerChannel) - 1;
    LimitToBand(reinterpret_cast<Sample*>(m_output) + begin, sums, bandMin, bandMax,
                (4096 - kBandScale) * maxSample, count);
}

#if defined(__x86_64__) || defined(__i386__)
template <typename Sample, typename Accumulator>
__attribute__((target("avx2"), flatten)) void UnsharpMaskPostProcess::PrepareRowAvx2(int width)
{
    PrepareRow<Sample, Accumulator>(width);
}

template <typename Sample, typename Accumulator>
__attribute__((target("avx2"), flatten)) void UnsharpMaskPostProcess::OutputSpanAvx2(int width, size_t begin,
                                                                                     size_t end)
{
    OutputSpan<Sample, Accumulator>(width, begin, end);
}
#endif

template <typename Sample, typename Accumulator> void UnsharpMaskPostProcess::ComputeOutputRow(int width)
{
    // The loops compiled for AVX2 vectorise twice as wide.
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = m_bWideVectors;
#else
    const bool wide = false;
#endif
    auto prepare = [&] {
#if defined(__x86_64__) || defined(__i386__)
        if (wide) {
            PrepareRowAvx2<Sample, Accumulator>(width);
            return;
        }
#endif
        PrepareRow<Sample, Accumulator>(width);
    };
    auto span = [&](int begin, int end) {
#if defined(__x86_64__) || defined(__i386__)
        if (wide) {
            OutputSpanAvx2<Sample, Accumulator>(width, size_t(begin), size_t(end));
            return;
        }
#endif
        OutputSpan<Sample, Accumulator>(width, size_t(begin), size_t(end));
    };
    prepare();
    const int count = width * m_channels;
    if (m_workers != nullptr)
        m_workers->ForChunks(count, kSpanSamples, span);
    else
        span(0, count);
}

void UnsharpMaskPostProcess::ComputeOutputRow(int width)
{
    if (m_bitsPerChannel == 16) {
        m_bWideSums ? ComputeOutputRow<uint16_t, int64_t>(width) : ComputeOutputRow<uint16_t, int32_t>(width);
    } else {
        m_bWideSums ? ComputeOutputRow<uint8_t, int64_t>(width) : ComputeOutputRow<uint8_t, int32_t>(width);
    }
}

void UnsharpMaskPostProcess::ProcessLine(int row, int width, uint16_t* data)
{
    const int y = row - m_y;
    if (!m_bEnabled) {
        Emit(y, width, data);
        return;
    }
    // The ring only holds rows of the rectangle's width; a row outside the
    // rectangle has no place in it.
    if (!data || y < 0 || y >= m_height || width <= 0) {
        return;
    }
    width = std::min(width, m_width);

    const int previous = m_lastRow;
    m_lastRow = y;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    const int passes = (y == m_height - 1) ? m_r + 1 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 0) {
            // The first row also fills the r rows above the image.
            const int pushes = (previous == kNoRowYet) ? m_r + 1 : 1;
            for (int p = 0; p < pushes; ++p) {
                PushRow(bytes, width);
            }
        } else {
            RepeatLastRow();
        }
        if (y < m_r) {
            return;  // the first output row needs r rows below it
        }
        ComputeOutputRow(width);
        Emit(y - m_r + pass, width, reinterpret_cast<uint16_t*>(m_output));
    }
}
