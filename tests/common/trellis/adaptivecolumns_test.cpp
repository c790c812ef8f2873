// The adaptive interpolator on eight columns at once against the per-pixel
// steps: seeded maps, every channel count, weights picked from the row's
// tables and formed from the columns' taps, enlargements whose columns step
// by whole, fractional and tiny amounts; and whole runs at many factors on
// every path. Skipped on a processor without AVX2.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/trellis/trellisadaptivecolumns.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trelliskernels.h"
#include "common/trellis/trellispixel.h"
#include "common/trellis/trellisthreads.h"
#include "trellis_testing.h"
#include "widevectors_testing.h"

using namespace trellis;
using namespace trellis_testing;

namespace {

using AdaptiveColumnsTest = WideVectorsFixture;

#if TRELLIS_HAS_AVX2_PATH

constexpr int kPhases = 1024;
constexpr int kMapWidth = 48;
constexpr int kMapRows = 9;

// Maps like the engine's: envelopes mostly around the source, sometimes
// crossed or equal, edges from flat to the strongest.
struct SeededMaps {
    std::vector<std::uint32_t> source, lower, upper, edge;

    explicit SeededMaps(std::uint32_t seed)
    {
        TestNoise noise(seed);
        const std::size_t size = static_cast<std::size_t>(kMapWidth) * kMapRows;
        source.resize(size);
        lower.resize(size);
        upper.resize(size);
        edge.resize(size);
        for (std::size_t p = 0; p < size; ++p) {
            std::uint32_t s = 0, lo = 0, hi = 0, e = 0;
            for (int c = 0; c < 4; ++c) {
                const int value = noise.Byte();
                int below = std::max(0, value - noise.Byte() / 3);
                int above = std::min(255, value + noise.Byte() / 3);
                if (noise.Byte() < 20)
                    std::swap(below, above);
                if (noise.Byte() < 10)
                    above = below;
                const int strength = noise.Byte() < 40 ? 255 : noise.Byte();
                s |= static_cast<std::uint32_t>(value) << (8 * c);
                lo |= static_cast<std::uint32_t>(below) << (8 * c);
                hi |= static_cast<std::uint32_t>(above) << (8 * c);
                e |= static_cast<std::uint32_t>(strength) << (8 * c);
            }
            source[p] = s;
            lower[p] = lo;
            upper[p] = hi;
            edge[p] = e;
        }
    }
};

// The per-pixel adaptive interpolator, step by step as the scalar path does it.
template <int C>
std::uint32_t AdaptivePixel(const SeededMaps& m, int xi, int yi, const BlockWeights<kBSplineTaps>& smooth,
                            const BlockWeights<kLanczosTaps>& sharp, const KernelTable& curve, int curveShift)
{
    auto bspline = [&](const std::vector<std::uint32_t>& map) {
        return ConvolveWeighted<C, kBSplineTaps>(map.data(), xi - 1, yi - 1, kMapWidth, smooth);
    };
    const std::uint32_t lanczos =
        ConvolveWeighted<C, kLanczosTaps>(m.source.data(), xi - 2, yi - 2, kMapWidth, sharp);
    const std::uint32_t edge = bspline(m.edge);
    const std::uint32_t blended = BlendByEdge<C>(lanczos, bspline(m.source), edge);
    return RefineEdge<C>(blended, bspline(m.lower), bspline(m.upper), edge, curve.data(), curveShift);
}

// A run of eight columns: the source position of column i is
// start + i * step in pixels.
struct ColumnRun {
    double start;
    double step;
};

// The kernels of a run, as the engine builds them.
struct Kernels {
    KernelTable bspline = BuildBSplineKernel(kPhases);
    KernelTable lanczos = BuildLanczosKernel(kPhases);
    KernelTable curve = BuildRaisedSineCurve(kPhases);
    int curveShift = 14 - std::countr_zero(static_cast<unsigned>(kPhases));
};

// Eight columns of a run in one row: where they fall, one weight slot per
// distinct phase as a row's tables hold them, and the group's pair weights
// from the row's tables by slot or from the columns' own taps, as
// `fromTaps` says.
struct PlannedGroup {
    int xi[columns::kGroup];
    alignas(32) std::int32_t slots[columns::kGroup];
    alignas(32) std::int32_t offsets[columns::kGroup];
    std::vector<BlockWeights<kBSplineTaps>> smooth;
    std::vector<BlockWeights<kLanczosTaps>> sharp;
    columns::GroupWeights weights;
};

__attribute__((target("avx2"))) void PlanGroup(const Kernels& k, ColumnRun run, int rowPhase, bool fromTaps,
                                               PlannedGroup& g)
{
    std::int32_t smoothTaps[kBSplineTaps][columns::kGroup], sharpTaps[kLanczosTaps][columns::kGroup];
    std::vector<int> slotPhases;
    for (int i = 0; i < columns::kGroup; ++i) {
        const auto position = static_cast<std::int64_t>(std::floor((run.start + i * run.step) * kPhases));
        g.xi[i] = static_cast<int>(position / kPhases);
        const int phase = static_cast<int>(position % kPhases);
        g.offsets[i] = g.xi[i] - g.xi[0];
        const auto found = std::find(slotPhases.begin(), slotPhases.end(), phase);
        g.slots[i] = static_cast<int>(found - slotPhases.begin());
        if (found == slotPhases.end())
            slotPhases.push_back(phase);
        for (int t = 0; t < kBSplineTaps; ++t)
            smoothTaps[t][i] = k.bspline[phase * kBSplineTaps + t];
        for (int t = 0; t < kLanczosTaps; ++t)
            sharpTaps[t][i] = k.lanczos[phase * kLanczosTaps + t];
    }
    g.smooth.clear();
    g.sharp.clear();
    for (int p : slotPhases) {
        g.smooth.emplace_back(&k.bspline[p * kBSplineTaps], &k.bspline[rowPhase * kBSplineTaps]);
        g.sharp.emplace_back(&k.lanczos[p * kLanczosTaps], &k.lanczos[rowPhase * kLanczosTaps]);
    }
    if (fromTaps) {
        const std::int32_t* smoothX[kBSplineTaps];
        const std::int32_t* sharpX[kLanczosTaps];
        for (int t = 0; t < kBSplineTaps; ++t)
            smoothX[t] = smoothTaps[t];
        for (int t = 0; t < kLanczosTaps; ++t)
            sharpX[t] = sharpTaps[t];
        columns::PairsFromTaps<kBSplineTaps>(smoothX, &k.bspline[rowPhase * kBSplineTaps], g.weights.smooth);
        columns::PairsFromTaps<kLanczosTaps>(sharpX, &k.lanczos[rowPhase * kLanczosTaps], g.weights.sharp);
    } else {
        const columns::RowPairWeights rowWeights(g.smooth.data(), g.sharp.data(),
                                                 static_cast<int>(g.smooth.size()));
        rowWeights.ForColumns(_mm256_load_si256(reinterpret_cast<const __m256i*>(g.slots)), g.weights);
    }
}

columns::AdaptiveMaps MapsOf(const SeededMaps& maps, const Kernels& k)
{
    return {maps.upper.data(), maps.lower.data(), maps.edge.data(), maps.source.data(),
            kMapWidth,         k.curve.data(),    k.curveShift};
}

template <int C>
__attribute__((target("avx2"))) void CompareGroups(std::uint32_t seed, ColumnRun run, int rowPhase,
                                                   bool fromTaps)
{
    SCOPED_TRACE(::testing::Message() << "C " << C << " seed " << seed << " start " << run.start << " step "
                                      << run.step << " row phase " << rowPhase << " from taps " << fromTaps);
    const SeededMaps maps(seed);
    const Kernels k;
    PlannedGroup g;
    PlanGroup(k, run, rowPhase, fromTaps, g);
    ASSERT_TRUE(columns::GroupFitsRow(g.xi[0], g.xi[columns::kGroup - 1], kMapWidth));
    const columns::AdaptiveMaps m = MapsOf(maps, k);
    for (int yi = 2; yi + 3 < kMapRows; ++yi) {
        std::uint32_t out[columns::kGroup];
        columns::AdaptiveColumns<C>(
            m, g.xi[0], yi, _mm256_load_si256(reinterpret_cast<const __m256i*>(g.offsets)), g.weights, out);
        for (int i = 0; i < columns::kGroup; ++i)
            ASSERT_EQ(out[i], AdaptivePixel<C>(maps, g.xi[i], yi, g.smooth[g.slots[i]], g.sharp[g.slots[i]],
                                               k.curve, k.curveShift))
                << "column " << i << " row " << yi;
    }
}

// R output rows of one source row, row r at vertical phase rowPhases[r],
// made together: each row gets the bytes it gets on its own.
template <int C, int R>
__attribute__((target("avx2"))) void CompareRowGroup(std::uint32_t seed, ColumnRun run, const int* rowPhases,
                                                     bool fromTaps)
{
    SCOPED_TRACE(::testing::Message() << "C " << C << " rows " << R << " seed " << seed << " start "
                                      << run.start << " step " << run.step << " from taps " << fromTaps);
    const SeededMaps maps(seed);
    const Kernels k;
    PlannedGroup groups[R];
    columns::GroupWeights weights[R];
    for (int r = 0; r < R; ++r) {
        PlanGroup(k, run, rowPhases[r], fromTaps, groups[r]);
        weights[r] = groups[r].weights;
    }
    const columns::AdaptiveMaps m = MapsOf(maps, k);
    const __m256i offset = _mm256_load_si256(reinterpret_cast<const __m256i*>(groups[0].offsets));
    for (int yi = 2; yi + 3 < kMapRows; ++yi) {
        std::uint32_t together[R][columns::kGroup];
        std::uint32_t* out[R];
        for (int r = 0; r < R; ++r)
            out[r] = together[r];
        columns::AdaptiveRowsColumns<C, R>(m, groups[0].xi[0], yi, offset, weights, out);
        for (int r = 0; r < R; ++r) {
            std::uint32_t alone[columns::kGroup];
            columns::AdaptiveColumns<C>(m, groups[0].xi[0], yi, offset, weights[r], alone);
            for (int i = 0; i < columns::kGroup; ++i)
                ASSERT_EQ(together[r][i], alone[i]) << "column " << i << " of row " << r << " at " << yi;
        }
    }
}

TEST_F(AdaptiveColumnsTest, ColumnGroupsGiveThePerPixelBytes)
{
    // Steps of 1 (no enlargement), of 1 / 1.07, 1 / 2, 1 / 3.37, 1 / 4 and
    // 1 / 8, from the left and right ends of the room a group has and from
    // odd phases, at rows of the first, last and middle phases.
    const ColumnRun runs[] = {
        {2.0, 1.0},     {2.3, 1.0 / 1.07},  {5.49, 1.0 / 1.07},         {3.0, 0.5},
        {2.25, 0.5},    {7.77, 1.0 / 3.37}, {2.01, 1.0 / 3.37},         {kMapWidth - 11.0, 0.25},
        {10.125, 0.25}, {4.9, 0.125},       {kMapWidth - 10.9, 1.0 / 8}};
    for (std::uint32_t seed : {1u, 2u, 3u})
        for (const ColumnRun& run : runs)
            for (int rowPhase : {0, 1, 511, 700, kPhases - 1})
                for (bool fromTaps : {false, true}) {
                    CompareGroups<1>(seed, run, rowPhase, fromTaps);
                    CompareGroups<2>(seed, run, rowPhase, fromTaps);
                    CompareGroups<3>(seed, run, rowPhase, fromTaps);
                    CompareGroups<4>(seed, run, rowPhase, fromTaps);
                }
}

// Two to four rows made together, with the rows' phases first and last
// of the range, equal, and in between: every channel count, so the rows
// go in one pass of accumulators or in several.
TEST_F(AdaptiveColumnsTest, RowGroupsGiveTheBytesOfSingleRows)
{
    const ColumnRun runs[] = {{2.0, 1.0},         {5.49, 1.0 / 1.07},       {2.25, 0.5},
                              {7.77, 1.0 / 3.37}, {kMapWidth - 11.0, 0.25}, {4.9, 0.125}};
    const int phases[][4] = {{0, 256, 512, 768}, {kPhases - 1, 1, 700, 700}, {128, 384, 640, 896}};
    for (std::uint32_t seed : {4u, 5u})
        for (const ColumnRun& run : runs)
            for (const int* rowPhases : phases)
                for (bool fromTaps : {false, true}) {
                    CompareRowGroup<1, 4>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<2, 3>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<3, 4>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<3, 2>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<4, 4>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<4, 3>(seed, run, rowPhases, fromTaps);
                    CompareRowGroup<4, 2>(seed, run, rowPhases, fromTaps);
                }
}

TEST_F(AdaptiveColumnsTest, GroupsThatWouldReadPastTheRowAreLeftToThePerPixelPath)
{
    struct Case {
        int first, last, width;
        bool fits;
    };
    const Case cases[] = {
        {2, 9, 48, true},     // the leftmost group whose taps stay in the row
        {1, 8, 48, false},    // the first Lanczos tap would be at -1
        {37, 44, 48, true},   // the last 8-word load ends on the row's last pixel
        {38, 45, 48, false},  // one past it
        {10, 17, 48, true},   // columns on eight neighbouring pixels
        {10, 18, 48, false},  // a reduction spreads them further
        {10, 9, 48, false},   // nor do columns that step back
    };
    for (const Case& c : cases)
        EXPECT_EQ(columns::GroupFitsRow(c.first, c.last, c.width), c.fits)
            << c.first << ".." << c.last << " of " << c.width;
}

#endif

// Whole adaptive runs at many factors, with phases that repeat often (the
// row's weight tables), seldom (the columns' taps) or hardly at all (no
// shared tables), and widths that are not a multiple of eight: the
// eight-column path, the per-pixel AVX2 path and the plain path give the
// same bytes.
TEST_F(AdaptiveColumnsTest, WholeRunsAtManyFactorsGiveTheSameBytes)
{
    struct Shape {
        int sw, sh, dw, dh;
    };
    const Shape shapes[] = {
        {37, 23, 148, 92},   // 4x: 4 phases
        {33, 20, 66, 40},    // 2x: 2 phases
        {41, 17, 123, 51},   // 3x: 11 phases
        {38, 20, 95, 50},    // 2.5x: 17 phases
        {500, 9, 535, 10},   // 1.07x: 128 phases
        {400, 6, 1348, 20},  // 3.37x: 256 phases
        {400, 9, 428, 11},   // 1.07x: no shared tables
        {37, 29, 122, 95},   // 3.3x: no shared tables
    };
    for (int channels = 1; channels <= 4; ++channels)
        for (const Shape& shape : shapes) {
            const TestImage image = MakeTexturedImage(shape.sw, shape.sh, channels, 11u + channels);
            for (int variant = 0; variant < 3; ++variant) {
                SCOPED_TRACE(::testing::Message()
                             << "channels " << channels << " width " << shape.dw << " variant " << variant);
                // Plain; AVX2 pixel by pixel; AVX2 with the shared weights.
                TestImage outputs[3];
                for (int path = 0; path < 3; ++path) {
                    SetWideVectorsAllowed(path > 0);
                    MemoryParams params(image, shape.dw, shape.dh);
                    params.m_detail = variant == 1 ? 12 : 0;
                    params.m_bAntiAliasing = variant == 2;
                    TrellisEngine engine(params);
                    engine.m_allowWeightCache = path != 1;
                    ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
                    engine.RunRows(kTrellisAdaptive);
                    engine.Release();
                    ASSERT_EQ(engine.m_error, 0);
                    ASSERT_EQ(params.m_usedWideVectors, path > 0);
                    outputs[path] = params.m_output;
                }
                EXPECT_EQ(outputs[0].pixels, outputs[1].pixels);
                EXPECT_EQ(outputs[0].pixels, outputs[2].pixels);
            }
        }
}

// Output rows that share their source row are made together on the
// eight-column path when the run has more than one thread (one thread makes
// a row at a time). Whole runs with groups against the same path row by row
// and against the plain path: 1 to 4 channels, whole and odd factors, one
// axis enlarged alone, detail on and off, and pictures tall enough that the
// window moves, so batches end inside a run of rows of one source row.
TEST_F(AdaptiveColumnsTest, RowGroupsGiveTheSameBytesOnEveryThreadCount)
{
    struct Shape {
        int sw, sh, dw, dh;
    };
    const Shape shapes[] = {
        {37, 23, 148, 92},    // 4x
        {33, 20, 66, 40},     // 2x
        {41, 17, 123, 51},    // 3x
        {40, 30, 135, 101},   // 3.37x
        {300, 30, 321, 32},   // 1.07x
        {37, 23, 37, 92},     // 4x, rows only
        {37, 23, 148, 23},    // 4x, columns only
        {24, 250, 96, 1000},  // 4x, several batches
        {24, 250, 81, 843},   // 3.37x, several batches
    };
    struct ThreadsBack {
        ~ThreadsBack() { SetRunThreads(0); }
    } threadsBack;
    for (int channels = 1; channels <= 4; ++channels)
        for (const Shape& shape : shapes) {
            const TestImage image = MakeTexturedImage(shape.sw, shape.sh, channels, 50u + channels);
            for (int detail : {0, 12}) {
                // Plain, one thread: what every other run must give.
                SetWideVectorsAllowed(false);
                SetRunThreads(1);
                MemoryParams plain(image, shape.dw, shape.dh);
                plain.m_detail = detail;
                ASSERT_TRUE(RunTrellis(&plain, kTrellisAdaptive));
                SetWideVectorsAllowed(true);
                for (int threads = 1; threads <= 3; ++threads)
                    for (bool groups : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "channels " << channels << ", " << shape.sw << "x" << shape.sh
                                     << " to " << shape.dw << "x" << shape.dh << ", detail " << detail
                                     << ", threads " << threads << ", row groups " << groups);
                        SetRunThreads(threads);
                        MemoryParams params(image, shape.dw, shape.dh);
                        params.m_detail = detail;
                        TrellisEngine engine(params);
                        engine.m_allowRowGroups = groups;
                        ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
                        engine.RunRows(kTrellisAdaptive);
                        engine.Release();
                        ASSERT_EQ(engine.m_error, 0);
                        ASSERT_TRUE(params.m_usedWideVectors);
                        EXPECT_EQ(params.m_output.pixels, plain.m_output.pixels);
                    }
            }
        }
}

// A batch holds at most 8 MiB of output, which on a very wide picture is
// fewer rows than the window serves: 57 rows at this width, so at 4x the
// batches end inside a run of four rows of one source row, and the group
// there is cut short.
TEST_F(AdaptiveColumnsTest, RowGroupsCutByTheEndOfABatchGiveTheSameBytes)
{
    struct ThreadsBack {
        ~ThreadsBack() { SetRunThreads(0); }
    } threadsBack;
    const TestImage image = MakeTexturedImage(9198, 30, 3, 77u);
    TestImage outputs[2];
    for (int groups = 0; groups < 2; ++groups) {
        SetRunThreads(groups == 0 ? 1 : 2);
        MemoryParams params(image, 4 * 9198, 4 * 30);
        params.m_detail = 12;
        TrellisEngine engine(params);
        engine.m_allowRowGroups = groups == 1;
        ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
        engine.RunRows(kTrellisAdaptive);
        engine.Release();
        ASSERT_EQ(engine.m_error, 0);
        outputs[groups] = params.m_output;
    }
    EXPECT_EQ(outputs[0].pixels, outputs[1].pixels);
}

}  // namespace
