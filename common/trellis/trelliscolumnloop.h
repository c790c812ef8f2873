#pragma once
// The column loops of a Trellis run: the five interpolators, and the loop
// that makes one piece of an output row with them, specialised per mode,
// channel count and detail switch, once as usual and once for AVX2.
//
// Only the column loop's own files include this. Each instantiates a few
// of the loops (the lists at the end), so that the unrolled AVX2 loops
// compile side by side rather than in one long compile:
// trelliscolumnloopC.cpp the one-row loops of C channels,
// trellisrowgroupC.cpp and trellisrowgroupCdetail.cpp the group loops.
// trelliscolumnloop.cpp picks the loops a run uses. The helpers here keep
// internal linkage, so each file inlines them as the one file did.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/trellis/trellisadaptivecolumns.h"
#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisdetailcolumns.h"
#include "common/trellis/trellisdetailpixel.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"
#include "common/trellis/trellispixel.h"

using namespace trellis;

namespace {

// Columns interpolated and given their detail together (the detail's noise
// is computed for the whole span at once). Four rows of a span stay well
// inside the first-level cache, and the per-span set-up of the row tables
// is shared by many groups of eight columns.
constexpr int kNoiseSpan = 256;

}  // namespace

// Interpolators. (xi, yi) is the map pixel at or before the position and
// (px, py) its phase.

namespace {

template <class Conv, int Mode, int C> struct Interpolator;

template <class Conv, int C> struct Interpolator<Conv, kTrellisNearest, C> {
    static std::uint32_t At(const TrellisEngine& e, std::int64_t x, std::int64_t y)
    {
        const int half = e.m_phases / 2;
        const int col = static_cast<int>((x + half) >> e.m_bits) - e.m_originX;
        const int row = static_cast<int>((y + half) >> e.m_bits) - e.m_view.ringTop;
        return e.m_view.InterpRow(row, e.m_width)[col];
    }
};

template <class Conv, int C, int Taps>
std::uint32_t ConvolveTable(const TrellisEngine& e, const KernelTable& table, int offset, std::int64_t x,
                            std::int64_t y)
{
    const int xi = static_cast<int>(x >> e.m_bits) - e.m_originX;
    const int yi = static_cast<int>(y >> e.m_bits) - e.m_view.ringTop;
    const int px = static_cast<int>(x & e.m_phaseMask);
    const int py = static_cast<int>(y & e.m_phaseMask);
    return Conv::template Apply<C, Taps>(e.m_view.interp, xi - offset, yi - offset, e.m_width,
                                         BlockWeights<Taps>(&table[px * Taps], &table[py * Taps]));
}

template <class Conv, int C> struct Interpolator<Conv, kTrellisCubic, C> {
    static std::uint32_t At(const TrellisEngine& e, std::int64_t x, std::int64_t y)
    {
        return ConvolveTable<Conv, C, kCubicTaps>(e, e.m_cubic, 1, x, y);
    }
};

template <class Conv, int C> struct Interpolator<Conv, kTrellisBSpline, C> {
    static std::uint32_t At(const TrellisEngine& e, std::int64_t x, std::int64_t y)
    {
        return ConvolveTable<Conv, C, kBSplineTaps>(e, e.m_bspline, 1, x, y);
    }
};

template <class Conv, int C> struct Interpolator<Conv, kTrellisLanczos, C> {
    static std::uint32_t At(const TrellisEngine& e, std::int64_t x, std::int64_t y)
    {
        return ConvolveTable<Conv, C, kLanczosTaps>(e, e.m_lanczos, 2, x, y);
    }
};

// Sharp Lanczos in flat areas, smooth B-spline on edges, then pushed toward
// the local envelope so edges stay crisp without overshoot.
template <class Conv, int C>
std::uint32_t AdaptiveAt(const TrellisEngine& e, int xi, int yi, const BlockWeights<kBSplineTaps>& smooth,
                         const BlockWeights<kLanczosTaps>& sharp)
{
    const int w = e.m_width;
#if TRELLIS_HAS_AVX2_PATH
    if constexpr (Conv::kWide && C > 1) {
        // The same steps on all channels at once, without packing the
        // convolutions into bytes and taking them apart again.
        auto convolve = [&](const std::uint32_t* map, int offset, const auto& weights) {
            return lanes::FromSums<C>(Avx2Convolver::Sums(map, xi - offset, yi - offset, w, weights));
        };
        const __m128i upper = convolve(e.m_view.maxEnv, 1, smooth);
        const __m128i lower = convolve(e.m_view.minEnv, 1, smooth);
        const __m128i edge = convolve(e.m_view.edge, 1, smooth);
        const __m128i bspline = convolve(e.m_view.interp, 1, smooth);
        const __m128i lanczos = convolve(e.m_view.interp, 2, sharp);
        const __m128i blended = lanes::BlendByEdge(lanczos, bspline, edge);
        return lanes::ToWord(
            lanes::RefineEdge(blended, lower, upper, edge, e.m_raisedSine.data(), kQ14Shift - e.m_bits));
    }
#endif
    const std::uint32_t upper =
        Conv::template Apply<C, kBSplineTaps>(e.m_view.maxEnv, xi - 1, yi - 1, w, smooth);
    const std::uint32_t lower =
        Conv::template Apply<C, kBSplineTaps>(e.m_view.minEnv, xi - 1, yi - 1, w, smooth);
    const std::uint32_t edge =
        Conv::template Apply<C, kBSplineTaps>(e.m_view.edge, xi - 1, yi - 1, w, smooth);
    const std::uint32_t bspline =
        Conv::template Apply<C, kBSplineTaps>(e.m_view.interp, xi - 1, yi - 1, w, smooth);
    const std::uint32_t lanczos =
        Conv::template Apply<C, kLanczosTaps>(e.m_view.interp, xi - 2, yi - 2, w, sharp);
    const std::uint32_t blended = BlendByEdge<C>(lanczos, bspline, edge);
    return RefineEdge<C>(blended, lower, upper, edge, e.m_raisedSine.data(), kQ14Shift - e.m_bits);
}

template <class Conv, int C> struct Interpolator<Conv, kTrellisAdaptive, C> {
    static std::uint32_t At(const TrellisEngine& e, std::int64_t x, std::int64_t y)
    {
        const int px = static_cast<int>(x & e.m_phaseMask);
        const int py = static_cast<int>(y & e.m_phaseMask);
        return AdaptiveAt<Conv, C>(
            e, static_cast<int>(x >> e.m_bits) - e.m_originX,
            static_cast<int>(y >> e.m_bits) - e.m_view.ringTop,
            BlockWeights<kBSplineTaps>(&e.m_bspline[px * kBSplineTaps], &e.m_bspline[py * kBSplineTaps]),
            BlockWeights<kLanczosTaps>(&e.m_lanczos[px * kLanczosTaps], &e.m_lanczos[py * kLanczosTaps]));
    }
};

}  // namespace

template <class Conv, int Mode, int C>
std::uint32_t TrellisEngine::InterpolatePixel(const OutputRow& row, int i) const
{
    if constexpr (Mode == kTrellisAdaptive) {
        if (row.sharedWeights)
            return AdaptiveAt<Conv, C>(*this, static_cast<int>(m_columnX[i] >> m_bits) - m_originX, row.yi,
                                       row.smooth[m_smoothWeights.Slot(i)],
                                       row.sharp[m_sharpWeights.Slot(i)]);
    }
    return Interpolator<Conv, Mode, C>::At(*this, m_columnX[i], row.y);
}

template <class Conv, int Mode, int C>
void TrellisEngine::InterpolateSpan(const OutputRow& row, std::uint32_t* out, int begin, int end) const
{
#if TRELLIS_HAS_AVX2_PATH
    if constexpr (Conv::kWide && Mode == kTrellisAdaptive) {
        const OutputRow* rows[1] = {&row};
        InterpolateRowsSpanAvx2<C>(rows, 1, &out, begin, end);
        return;
    }
#endif
    for (int i = begin; i < end; ++i)
        out[i] = InterpolatePixel<Conv, Mode, C>(row, i);
}

#if TRELLIS_HAS_AVX2_PATH
template <int C, int R>
TRELLIS_AVX2_FLATTEN int TrellisEngine::AdaptiveRowsAvx2(const OutputRow* const* rows,
                                                         std::uint32_t* const* out, int begin, int end) const
{
    using namespace trellis::columns;
    // The rows differ only in their vertical phase, so each has its own
    // weights while the map columns and the unpacked pixels are shared. A
    // row with few phase slots picks its columns' weights from its own
    // tables; otherwise they are formed from the columns' taps and the row's.
    const bool fromRowTables = rows[0]->sharedWeights && RowPairWeights::Fits(m_smoothWeights.SlotCount());
    std::optional<RowPairWeights> rowWeights[R];
    const RowPairWeights* pickFrom[R] = {};
    const std::int32_t* smoothY[R];
    const std::int32_t* sharpY[R];
    for (int r = 0; r < R; ++r) {
        if (fromRowTables)
            pickFrom[r] =
                &rowWeights[r].emplace(rows[r]->smooth, rows[r]->sharp, m_smoothWeights.SlotCount());
        const int py = static_cast<int>(rows[r]->y & m_phaseMask);
        smoothY[r] = &m_bspline[py * kBSplineTaps];
        sharpY[r] = &m_lanczos[py * kLanczosTaps];
    }
    // Both caches were planned from the same column phases, so one slot
    // table serves the smooth and the sharp weights.
    const int* slots = m_smoothWeights.Slots();
    const AdaptiveMaps maps{m_view.maxEnv, m_view.minEnv,       m_view.edge,       m_view.interp,
                            m_width,       m_raisedSine.data(), kQ14Shift - m_bits};
    const std::int64_t* columnX = m_columnX.data();
    GroupWeights weights[R];
    std::uint32_t* groupOut[R];
    int i = begin;
    for (; i + kGroup <= end; i += kGroup) {
        alignas(32) std::int32_t xi[kGroup];
        for (int k = 0; k < kGroup; ++k)
            xi[k] = static_cast<int>(columnX[i + k] >> m_bits) - m_originX;
        if (!GroupFitsRow(xi[0], xi[kGroup - 1], m_width))
            break;
        const __m256i offset = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(xi)),
                                                _mm256_set1_epi32(xi[0]));
        for (int r = 0; r < R; ++r)
            groupOut[r] = out[r] + i;
        if (fromRowTables) {
            const __m256i groupSlots = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slots + i));
            AdaptiveRowsColumnsWith<C, R>(maps, xi[0], rows[0]->yi, offset,
                                          PickedRowsWeights{pickFrom, groupSlots}, groupOut);
        } else {
            const std::int32_t* smoothX[kBSplineTaps];
            const std::int32_t* sharpX[kLanczosTaps];
            for (int t = 0; t < kBSplineTaps; ++t)
                smoothX[t] = m_smoothWeights.ColumnTaps(t) + i;
            for (int t = 0; t < kLanczosTaps; ++t)
                sharpX[t] = m_sharpWeights.ColumnTaps(t) + i;
            for (int r = 0; r < R; ++r) {
                PairsFromTaps<kBSplineTaps>(smoothX, smoothY[r], weights[r].smooth);
                PairsFromTaps<kLanczosTaps>(sharpX, sharpY[r], weights[r].sharp);
            }
            AdaptiveRowsColumns<C, R>(maps, xi[0], rows[0]->yi, offset, weights, groupOut);
        }
    }
    return i;
}

template <int C>
void TrellisEngine::InterpolateRowsSpanAvx2(const OutputRow* const* rows, int count,
                                            std::uint32_t* const* out, int begin, int end) const
{
    // Eight columns at a time while they fit; the columns they leave, one at
    // a time on each row.
    for (int i = begin; i < end; ++i) {
        if (m_allowWeightCache && m_smoothWeights.HasColumnTaps() && end - i >= columns::kGroup) {
            switch (count) {
            case 1:
                i = AdaptiveRowsAvx2<C, 1>(rows, out, i, end);
                break;
            case 2:
                i = AdaptiveRowsAvx2<C, 2>(rows, out, i, end);
                break;
            case 3:
                i = AdaptiveRowsAvx2<C, 3>(rows, out, i, end);
                break;
            default:
                i = AdaptiveRowsAvx2<C, 4>(rows, out, i, end);
                break;
            }
            if (i == end)
                break;
        }
        for (int r = 0; r < count; ++r)
            out[r][i] = InterpolatePixel<Avx2Convolver, kTrellisAdaptive, C>(*rows[r], i);
    }
}

template <int C, bool Detail>
TRELLIS_AVX2_FLATTEN void TrellisEngine::ProduceRowGroupAvx2(const OutputRow* const* rows, int count,
                                                             std::uint32_t* const* out, int begin,
                                                             int end) const
{
    // As ProduceColumns, span by span, with the rows interpolated together
    // and then given their detail one by one.
    for (int spanBegin = begin; spanBegin < end; spanBegin += kNoiseSpan) {
        const int spanEnd = std::min(spanBegin + kNoiseSpan, end);
        InterpolateRowsSpanAvx2<C>(rows, count, out, spanBegin, spanEnd);
        if constexpr (Detail)
            AddDetailToRowsSpanAvx2<C>(rows, count, out, spanBegin, spanEnd);
    }
}

template <int C>
void TrellisEngine::AddDetailToRowsSpanAvx2(const OutputRow* const* rows, int count,
                                            std::uint32_t* const* out, int begin, int end) const
{
    // Rows of one source row share their level rows, and then the column
    // form samples the levels once for all of them.
    bool together = m_detailColumnsWide && count > 1;
    const DetailRow* details[kMaxGroupRows];
    for (int r = 0; r < count && together; ++r) {
        details[r] = &rows[r]->detail;
        together = rows[r]->detailTables &&
                   std::equal(details[r]->levelY, details[r]->levelY + 3, rows[0]->detail.levelY);
    }
    if (!together) {
        for (int r = 0; r < count; ++r)
            AddDetailToSpan<Avx2Convolver, C>(*rows[r], out[r], begin, end);
        return;
    }
    int i = begin;
    for (; i + 8 <= end; i += 8) {
        bool done = false;
        switch (count) {
        case 2:
            done = AddDetailColumnsAvx2<C, 2>(details, out, i);
            break;
        case 3:
            done = AddDetailColumnsAvx2<C, 3>(details, out, i);
            break;
        default:
            done = AddDetailColumnsAvx2<C, 4>(details, out, i);
            break;
        }
        if (!done)
            for (int r = 0; r < count; ++r)
                AddDetailToPixels<Avx2Convolver, C>(*rows[r], out[r], i, 8);
    }
    for (int r = 0; r < count; ++r)
        AddDetailToPixels<Avx2Convolver, C>(*rows[r], out[r], i, end - i);
}
#endif

template <class Conv, int C>
void TrellisEngine::AddDetailToSpan(const OutputRow& row, std::uint32_t* out, int begin, int end) const
{
    const std::int64_t* columnX = m_columnX.data();
    if (!row.detailTables) {
        for (int i = begin; i < end; ++i)
            out[i] = AddArtificialDetail(out[i], columnX[i], row.y, 1);
        return;
    }
    int i = begin;
#if TRELLIS_HAS_AVX2_PATH
    if constexpr (Conv::kWide) {
        // Eight columns at a time; a group the column form cannot take goes
        // pixel by pixel, and so do the last columns of the span.
        const DetailRow* detail = &row.detail;
        if (m_detailColumnsWide)
            for (; i + 8 <= end; i += 8)
                if (!AddDetailColumnsAvx2<C, 1>(&detail, &out, i))
                    AddDetailToPixels<Conv, C>(row, out, i, 8);
    }
#endif
    AddDetailToPixels<Conv, C>(row, out, i, end - i);
}

template <class Conv, int C>
void TrellisEngine::AddDetailToPixels(const OutputRow& row, std::uint32_t* out, int first, int count) const
{
    // The lattice noise depends only on the pixel's position, so it is made
    // for all the columns at once, in vectors where possible. Without shared
    // weights (phases that hardly repeat) a pixel takes the detail from its
    // position alone.
    int noise[3][kNoiseSpan];
    for (int k = 0; k < 3; ++k) {
#if TRELLIS_HAS_AVX2_PATH
        if constexpr (Conv::kWide) {
            LatticeNoiseColumnsAvx2(k, row.detail.noiseY[k], first, count, noise[k]);
            continue;
        }
#endif
        LatticeNoiseColumns(k, row.detail.noiseY[k], first, count, noise[k]);
    }
    const std::int64_t* columnX = m_columnX.data();
    for (int i = first; i < first + count; ++i) {
        const int j = i - first;
        const int pixelNoise[3] = {noise[0][j], noise[1][j], noise[2][j]};
        out[i] = row.detail.weights[0] != nullptr
                     ? AddDetailFromTables<Conv, C>(out[i], i, row.detail, pixelNoise)
                     : AddArtificialDetail(out[i], columnX[i], row.y, 1);
    }
}

template <class Conv, int Mode, int C, bool Detail>
void TrellisEngine::ProduceColumns(const OutputRow& row, std::uint32_t* out, int begin, int end) const
{
    // A span of columns is interpolated, then given its detail while its
    // pixels are still in the cache.
    for (int spanBegin = begin; spanBegin < end; spanBegin += kNoiseSpan) {
        const int spanEnd = std::min(spanBegin + kNoiseSpan, end);
        InterpolateSpan<Conv, Mode, C>(row, out, spanBegin, spanEnd);
        if constexpr (Detail)
            AddDetailToSpan<Conv, C>(row, out, spanBegin, spanEnd);
    }
}

template <int Mode, int C, bool Detail>
void TrellisEngine::ProduceColumnsBaseline(const OutputRow& row, std::uint32_t* out, int begin, int end) const
{
    ProduceColumns<BaselineConvolver, Mode, C, Detail>(row, out, begin, end);
}

#if TRELLIS_HAS_AVX2_PATH
template <int Mode, int C, bool Detail>
TRELLIS_AVX2_FLATTEN void TrellisEngine::ProduceColumnsAvx2(const OutputRow& row, std::uint32_t* out,
                                                            int begin, int end) const
{
    ProduceColumns<Avx2Convolver, Mode, C, Detail>(row, out, begin, end);
}
#endif

// The explicit instantiations, one list per channel count C and detail
// switch: the one-row loops of every mode, and the AVX2 loop of a group of
// rows. A group loop holds the unrolled eight-column interpolator for one
// to four rows, with two ways of picking weights each, so one group loop
// takes about as long to compile as all the one-row loops of its channel
// count and has a file of its own.
#define TRELLIS_LOOPS_OF_EVERY_MODE(F, C, Detail)                                                            \
    template void TrellisEngine::F<kTrellisNearest, C, Detail>(const OutputRow&, std::uint32_t*, int, int)   \
        const;                                                                                               \
    template void TrellisEngine::F<kTrellisCubic, C, Detail>(const OutputRow&, std::uint32_t*, int, int)     \
        const;                                                                                               \
    template void TrellisEngine::F<kTrellisBSpline, C, Detail>(const OutputRow&, std::uint32_t*, int, int)   \
        const;                                                                                               \
    template void TrellisEngine::F<kTrellisLanczos, C, Detail>(const OutputRow&, std::uint32_t*, int, int)   \
        const;                                                                                               \
    template void TrellisEngine::F<kTrellisAdaptive, C, Detail>(const OutputRow&, std::uint32_t*, int, int)  \
        const;
#if TRELLIS_HAS_AVX2_PATH
#define TRELLIS_COLUMN_LOOPS(C, Detail)                                                                      \
    TRELLIS_LOOPS_OF_EVERY_MODE(ProduceColumnsBaseline, C, Detail)                                           \
    TRELLIS_LOOPS_OF_EVERY_MODE(ProduceColumnsAvx2, C, Detail)
#define TRELLIS_ROW_GROUP_LOOP(C, Detail)                                                                    \
    template void TrellisEngine::ProduceRowGroupAvx2<C, Detail>(const OutputRow* const*, int,                \
                                                                std::uint32_t* const*, int, int) const;
#else
#define TRELLIS_COLUMN_LOOPS(C, Detail) TRELLIS_LOOPS_OF_EVERY_MODE(ProduceColumnsBaseline, C, Detail)
#define TRELLIS_ROW_GROUP_LOOP(C, Detail)
#endif
