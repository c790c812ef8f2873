#include "common/method/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "common/method/imagerowaccess.h"
#include "common/method/unsharpspanavx2.h"
#include "common/trellis/columnworkers.h"
#include "common/trellis/trellisthreads.h"

namespace {

// Kernel weights and the band limiter's factors are fixed point: 4096 = 1.0.
constexpr int kFixedShift = 12;
constexpr int kBandScale = 3276;  // trunc(4096 x 0.8)
// Output samples of a row handed to one thread at a time.
constexpr int kSpanSamples = 3072;
// With threads, rows are sharpened in groups of about this many samples.
constexpr size_t kGroupSamples = size_t{1} << 19;
constexpr size_t kMaxGroupRows = 64;
// With threads, the rows being sharpened or waiting to be handed on hold
// about this many samples (and as many input samples wait for them): enough
// for the threads to take the mask's work whenever they run out of other
// work, about a batch of the resampler's rows later. Never more than a
// quarter of the image, so that a sink that fails, or a job that stops,
// still ends a short image's run early.
constexpr size_t kSamplesInFlight = size_t{1} << 21;
constexpr size_t kMaxGroups = 32;

// Spans of about kSpanSamples that divide the row evenly, so that no short
// span at the row's end pays a whole pass's overhead.
int EvenSpan(size_t samples)
{
    const size_t spans = std::max<size_t>((samples + kSpanSamples - 1) / kSpanSamples, 1);
    const size_t span = (samples + spans - 1) / spans;
    return int((span + 15) / 16 * 16);
}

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
    m_firstRow = kNoRowYet;
    m_lastRow = kNoRowYet;
    m_nextOutput = 0;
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
    const size_t outSamples = size_t(m_width) * size_t(m_channels);
    const int threads = m_workers != nullptr ? m_workers->Threads() : 1;
    // Rows are sharpened in spans of about kSpanSamples. Alone, a row goes
    // on as soon as its last input row came; with threads, rows are
    // sharpened in groups of about kGroupSamples, so that every thread has
    // pieces to take.
    size_t groups = 1;
    m_groupRows = 1;
    m_spanSamples = EvenSpan(outSamples);
    if (threads > 1) {
        const size_t rowsInFlight =
            std::max<size_t>(std::min(kSamplesInFlight / outSamples, size_t(m_height / 4)), 1);
        m_groupRows =
            int(std::clamp<size_t>(std::min(kGroupSamples / outSamples, rowsInFlight / 2), 1, kMaxGroupRows));
        groups = std::clamp<size_t>(rowsInFlight / size_t(m_groupRows), 1, kMaxGroups);
    }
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

        // The started groups' output rows need the n - 1 input rows around
        // them, and the rows of the next group come meanwhile.
        m_slots = int(groups + 1) * m_groupRows + m_n;
        const size_t rowWords = (size_t(m_rowBytes) + 1) / 2;
        // Every row is written before it is read, so the blocks start
        // uncleared: their pages are first touched as the rows come, not
        // all at once before the first row.
        m_rowBlock = vex::NewMemArray<uint16_t>(rowWords * size_t(m_slots));
        m_slotRows.resize(size_t(m_slots));
        for (int i = 0; i < m_slots; ++i) {
            m_slotRows[i] = reinterpret_cast<uint8_t*>(m_rowBlock.get() + rowWords * size_t(i));
        }
        m_outputRowWords = (outSamples * size_t(m_bitsPerChannel / 8) + 1) / 2;
        m_outputBlock = vex::NewMemArray<uint16_t>(m_outputRowWords * size_t(m_groupRows) * groups);
        m_groups.resize(groups);
        for (size_t g = 0; g < groups; ++g) {
            m_groups[g] = std::make_unique<Group>();
            m_groups[g]->inputRows.resize(size_t(m_groupRows + m_n - 1));
            m_groups[g]->output = m_outputBlock.get() + m_outputRowWords * size_t(m_groupRows) * g;
        }

        const size_t span = size_t(std::min<size_t>(size_t(m_spanSamples), outSamples));
        const size_t extent = span + size_t(2 * m_r) * size_t(m_channels);
        m_scratch.resize(size_t(threads));
        // Only allocated here: the samples stay uninitialised.
        for (Scratch& scratch : m_scratch) {
            if (m_bWideSums) {
                scratch.sums64 = std::make_unique_for_overwrite<int64_t[]>(span);
            } else {
                scratch.sums32 = std::make_unique_for_overwrite<int32_t[]>(span);
            }
            scratch.folded = std::make_unique_for_overwrite<uint32_t[]>(extent * size_t(m_r + 1));
            scratch.columnMin = std::make_unique_for_overwrite<uint16_t[]>(extent);
            scratch.columnMax = std::make_unique_for_overwrite<uint16_t[]>(extent);
            scratch.bandMin = std::make_unique_for_overwrite<uint16_t[]>(span);
            scratch.bandMax = std::make_unique_for_overwrite<uint16_t[]>(span);
        }
    } catch (const std::bad_alloc&) {
        Release();
        m_r = 0;
        m_n = 0;
        return false;
    }
    m_bEnabled = true;
    return true;
}

UnsharpMaskPostProcess::~UnsharpMaskPostProcess()
{
    Release();
}

void UnsharpMaskPostProcess::Release()
{
    // First, while the rows they read are still there.
    m_groups.clear();
    m_oldestGroup = 0;
    m_groupsStarted = 0;
    m_kernel = {};
    m_rowBlock.reset();
    m_slotRows = {};
    m_slots = 0;
    m_outputBlock.reset();
    m_scratch = std::vector<Scratch>();
}

void UnsharpMaskPostProcess::Emit(int row, int width, uint16_t* data)
{
    if (m_next) {
        m_next->WriteRows(m_x, row + m_y, width, data, this);
    }
}

template <typename Sample>
void UnsharpMaskPostProcess::WidenInto(uint8_t* row, const uint8_t* data, int width) const
{
    const size_t pixelBytes = size_t(m_bytesPerPixel);
    uint8_t* out = row;
    for (int i = 0; i < m_r; ++i, out += pixelBytes) {
        std::memcpy(out, data, pixelBytes);
    }
    // A row written in place by way of RowToFill is there already.
    if (out != data) {
        std::memcpy(out, data, pixelBytes * size_t(width));
    }
    out += pixelBytes * size_t(width);
    const uint8_t* last = data + pixelBytes * size_t(width - 1);
    for (int i = 0; i < m_r; ++i, out += pixelBytes) {
        std::memcpy(out, last, pixelBytes);
    }
}

void UnsharpMaskPostProcess::StoreRow(int y, const uint8_t* data, int width)
{
    uint8_t* row = m_slotRows[size_t(y % m_slots)];
    if (m_bitsPerChannel == 16) {
        WidenInto<uint16_t>(row, data, width);
    } else {
        WidenInto<uint8_t>(row, data, width);
    }
}

uint16_t* UnsharpMaskPostProcess::RowToFill(int row, int width, int bytesPerPixel)
{
    const int y = row - m_y;
    // The same tests as ProcessLine's: only a row it stores whole, in its
    // slot, at the offset of the edge copies.
    if (!m_bEnabled || bytesPerPixel != m_bytesPerPixel || m_bitsPerChannel != 16 || y < 0 || y >= m_height ||
        width <= 0 || width > m_width || (m_firstRow != kNoRowYet && y <= m_lastRow)) {
        return nullptr;
    }
    // The slot is free here just as when ProcessLine stores the row: there
    // are enough slots that no started group still reads the row it held,
    // and no group starts before the next ProcessLine.
    uint8_t* slot = m_slotRows[size_t(y % m_slots)];
    return reinterpret_cast<uint16_t*>(slot + size_t(m_r) * size_t(m_bytesPerPixel));
}

const uint8_t* UnsharpMaskPostProcess::InputRow(int y) const
{
    return m_slotRows[size_t(std::clamp(y, m_firstRow, m_lastRow) % m_slots)];
}

// The first half of sharpening a span: the rows the kernel weighs alike
// added (rows i and n-1-i), and the minimum and maximum down the band's
// rows for every column the span's band reads. Every piece reads only the
// input rows, so pieces can be computed in any order and on any thread.
template <typename Sample>
void UnsharpMaskPostProcess::FoldSpan(const uint8_t* const* rows, size_t begin, size_t count,
                                      Scratch& scratch) const
{
    const int channels = m_channels;
    const int n = m_n;
    const int r = m_r;
    // The widened input samples the span reads: its own and 2r pixels more.
    const size_t extent = count + size_t(2 * r) * channels;

    uint32_t* folded = scratch.folded.get();
    for (int i = 0; i < r; ++i) {
        AddRows(folded + size_t(i) * extent, reinterpret_cast<const Sample*>(rows[i]) + begin,
                reinterpret_cast<const Sample*>(rows[n - 1 - i]) + begin, extent);
    }
    WidenRow(folded + size_t(r) * extent, reinterpret_cast<const Sample*>(rows[r]) + begin, extent);

    // The band comes from the central 5 x 5 samples, first down the rows of
    // the window for every column, then across its columns. For r = 1 the
    // kernel is only 3 rows tall and the widened rows 3 columns wider, so the
    // window is clamped to them (the borders hold copies of the edge pixels).
    const int first = BandFirst();
    const int last = BandLast();
    const size_t bandBegin = size_t(first) * channels;
    const size_t bandCount = count + size_t(last - first) * channels;
    uint16_t* columnMin = scratch.columnMin.get();
    uint16_t* columnMax = scratch.columnMax.get();
    CopyMinMax(columnMin + bandBegin, columnMax + bandBegin,
               reinterpret_cast<const Sample*>(rows[first]) + begin + bandBegin, bandCount);
    for (int i = first + 1; i <= last; ++i) {
        UpdateMinMax(columnMin + bandBegin, columnMax + bandBegin,
                     reinterpret_cast<const Sample*>(rows[i]) + begin + bandBegin, bandCount);
    }
}

// Output samples begin..end-1 of the row whose kernel rows are `rows`.
template <typename Sample, typename Accumulator>
void UnsharpMaskPostProcess::SharpenSpan(const uint8_t* const* rows, Sample* out, size_t begin, size_t end,
                                         Scratch& scratch) const
{
    const int channels = m_channels;
    const int n = m_n;
    const int r = m_r;
    const size_t count = end - begin;
    const size_t extent = count + size_t(2 * r) * channels;
    FoldSpan<Sample>(rows, begin, count, scratch);
    const uint32_t* folded = scratch.folded.get();
    const int first = BandFirst();
    const int last = BandLast();
    const size_t bandBegin = size_t(first) * channels;
    const uint16_t* columnMin = scratch.columnMin.get();
    const uint16_t* columnMax = scratch.columnMax.get();

    Accumulator* sums = nullptr;
    if constexpr (sizeof(Accumulator) == sizeof(int32_t)) {
        sums = scratch.sums32.get();
    } else {
        sums = scratch.sums64.get();
    }
    std::fill(sums, sums + count, Accumulator(0));

    // Convolution. The kernel is symmetric about its centre row and column
    // (entry i, j equals entries n-1-i, j and i, n-1-j), so rows i and n-1-i
    // are added first and then columns j and n-1-j: (r + 1)^2 multiply-add
    // passes over the row instead of n^2, with the same integer result.
    for (int i = 0; i <= r; ++i) {
        const uint32_t* row = folded + size_t(i) * extent;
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
    uint16_t* bandMin = scratch.bandMin.get();
    uint16_t* bandMax = scratch.bandMax.get();
    CopyPair(bandMin, bandMax, columnMin + bandBegin, columnMax + bandBegin, count);
    for (int j = first + 1; j <= last; ++j) {
        const size_t offset = size_t(j) * channels;
        UpdatePair(bandMin, bandMax, columnMin + offset, columnMax + offset, count);
    }

    const int maxSample = (1 << m_bitsPerChannel) - 1;
    LimitToBand(out + begin, sums, bandMin, bandMax, (4096 - kBandScale) * maxSample, count);
}

#if defined(__x86_64__) || defined(__i386__)
template <typename Sample, typename Accumulator>
__attribute__((target("avx2"), flatten)) void
UnsharpMaskPostProcess::SharpenSpanAvx2(const uint8_t* const* rows, Sample* out, size_t begin, size_t end,
                                        Scratch& scratch) const
{
    if (sizeof(Accumulator) == sizeof(int32_t) && m_r <= unsharp::kMaxFusedRadius) {
        // 32-bit sums stay in registers from the first kernel entry to the
        // limited result.
        const size_t count = end - begin;
        FoldSpan<Sample>(rows, begin, count, scratch);
        const unsharp::FoldedSpan span{scratch.folded.get(), scratch.columnMin.get(), scratch.columnMax.get(),
                                       count + size_t(2 * m_r) * m_channels, count};
        const int maxSample = (1 << m_bitsPerChannel) - 1;
        const unsharp::SpanKernel kernel{m_kernel.data(), m_r,        m_channels,
                                         BandFirst(),     BandLast(), (4096 - kBandScale) * maxSample};
        unsharp::ConvolveAndLimitAvx2(kernel, span, out + begin);
    } else {
        SharpenSpan<Sample, Accumulator>(rows, out, begin, end, scratch);
    }
}
#endif

void UnsharpMaskPostProcess::SharpenSpan(const uint8_t* const* rows, uint8_t* out, size_t begin, size_t end,
                                         Scratch& scratch) const
{
    // The loops compiled for AVX2 vectorise twice as wide.
    auto run = [&](auto sample, auto accumulator) {
        using Sample = decltype(sample);
        using Accumulator = decltype(accumulator);
        Sample* samples = reinterpret_cast<Sample*>(out);
#if defined(__x86_64__) || defined(__i386__)
        if (m_bWideVectors) {
            SharpenSpanAvx2<Sample, Accumulator>(rows, samples, begin, end, scratch);
            return;
        }
#endif
        SharpenSpan<Sample, Accumulator>(rows, samples, begin, end, scratch);
    };
    if (m_bitsPerChannel == 16) {
        m_bWideSums ? run(uint16_t(), int64_t()) : run(uint16_t(), int32_t());
    } else {
        m_bWideSums ? run(uint8_t(), int64_t()) : run(uint8_t(), int32_t());
    }
}

void UnsharpMaskPostProcess::SharpenPieces(Group& group, int begin, int end)
{
    Scratch& scratch = m_scratch[m_workers != nullptr ? size_t(m_workers->ThisThreadSlot()) : 0];
    const size_t samples = size_t(group.width) * size_t(m_channels);
    const int rows = group.last - group.first + 1;
    // Neighbouring pieces lie one below the other, so a thread that takes a
    // few in turn finds most of their input rows still in its cache.
    for (int piece = begin; piece < end; ++piece) {
        const int row = piece % rows;
        const size_t spanBegin = size_t(piece / rows) * size_t(m_spanSamples);
        auto* out = reinterpret_cast<uint8_t*>(group.output + m_outputRowWords * size_t(row));
        SharpenSpan(group.inputRows.data() + row, out, spanBegin,
                    std::min(spanBegin + size_t(m_spanSamples), samples), scratch);
    }
}

void UnsharpMaskPostProcess::StartGroup(int first, int last, int width)
{
    if (m_groupsStarted == m_groups.size()) {
        HandOnOldestGroup();
    }
    Group& group = *m_groups[(m_oldestGroup + m_groupsStarted) % m_groups.size()];
    ++m_groupsStarted;
    group.first = first;
    group.last = last;
    group.width = width;
    const size_t samples = size_t(width) * size_t(m_channels);
    group.spans = int((samples + size_t(m_spanSamples) - 1) / size_t(m_spanSamples));
    // The kernel's rows, clamped to the image's first and last rows.
    for (int y = first - m_r; y <= last + m_r; ++y) {
        group.inputRows[size_t(y - first + m_r)] = InputRow(y);
    }
    const int pieces = (last - first + 1) * group.spans;
    if (m_workers != nullptr && m_workers->Threads() > 1) {
        m_workers->Start(group.job, pieces, 1,
                         [this, &group](int begin, int end) { SharpenPieces(group, begin, end); });
    } else {
        SharpenPieces(group, 0, pieces);
    }
}

void UnsharpMaskPostProcess::HandOnOldestGroup()
{
    Group& group = *m_groups[m_oldestGroup];
    // Also passes on what a piece threw.
    group.job.Wait();
    m_oldestGroup = (m_oldestGroup + 1) % m_groups.size();
    --m_groupsStarted;
    for (int y = group.first; y <= group.last; ++y) {
        Emit(y, group.width, group.output + m_outputRowWords * size_t(y - group.first));
    }
}

void UnsharpMaskPostProcess::ProcessLine(int row, int width, uint16_t* data)
{
    const int y = row - m_y;
    if (!m_bEnabled) {
        Emit(y, width, data);
        return;
    }
    // Only rows of the rectangle's width have a place among the stored rows;
    // a row outside the rectangle has none.
    if (!data || y < 0 || y >= m_height || width <= 0) {
        return;
    }
    width = std::min(width, m_width);

    // The first row that comes stands for the rows above it as well.
    if (m_firstRow == kNoRowYet) {
        m_firstRow = y;
        m_nextOutput = y;
    } else if (y <= m_lastRow) {
        return;  // rows come once, in increasing order
    }
    m_lastRow = y;
    StoreRow(y, reinterpret_cast<const uint8_t*>(data), width);

    // The output rows whose kernel rows have all come (the last row stands
    // for the rows below it), a group at a time.
    const int ready = y == m_height - 1 ? m_height - 1 : y - m_r;
    for (int rows = GroupRowsFrom(m_nextOutput);
         ready >= m_nextOutput && (ready - m_nextOutput + 1 >= rows || y == m_height - 1);
         rows = GroupRowsFrom(m_nextOutput)) {
        const int last = std::min(ready, m_nextOutput + rows - 1);
        StartGroup(m_nextOutput, last, width);
        m_nextOutput = last + 1;
    }
    // Alone, the group is done and goes on at once; with threads, the groups
    // go on when their places are needed again, and the last row waits for
    // every one of them.
    while (m_groupsStarted > 0 && (y == m_height - 1 || m_workers == nullptr || m_workers->Threads() <= 1)) {
        HandOnOldestGroup();
    }
    // Near the top of the image the groups go on sooner: a group goes on
    // once as many rows have been started after it as go on with it and
    // before it. The rows then reach the sink from the first groups on,
    // while the lag behind the input grows to what the places allow.
    while (m_groupsStarted > 1) {
        const Group& oldest = *m_groups[m_oldestGroup];
        if (m_nextOutput - (oldest.last + 1) < oldest.last + 1 - m_firstRow) {
            break;
        }
        HandOnOldestGroup();
    }
}

int UnsharpMaskPostProcess::GroupRowsFrom(int first) const
{
    // The first groups are small and each as large as the rows before it,
    // so that the first rows are sharpened, and go on, soon.
    return std::clamp(first - m_firstRow, std::min(kFirstGroupRows, m_groupRows), m_groupRows);
}
