// The AVX2 paths against the plain ones on seeded pictures and rows: the same
// bytes, block by block and run by run, for every channel count, mode and
// stage. Skipped on a processor without AVX2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/method/unsharpmask.h"
#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisdetailcolumns.h"
#include "common/trellis/trellisdetailpixel.h"
#include "common/trellis/trellisrandom.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellispyramid.h"
#include "common/trellis/trellisthreads.h"
#include "trellis_testing.h"
#include "widevectors_testing.h"

using namespace trellis;
using namespace trellis_testing;

namespace {

using WideVectorsTest = WideVectorsFixture;

#if TRELLIS_HAS_AVX2_PATH

// Random Q14 taps whose pair products stay within 16 bits, as the kernels do.
std::vector<std::int32_t> SeededTaps(TestNoise& noise, int count)
{
    std::vector<std::int32_t> taps(static_cast<std::size_t>(count));
    for (auto& tap : taps)
        tap = (noise.Byte() << 6 | noise.Byte() >> 2) - 4096;  // -4096 .. 12287
    return taps;
}

template <int C, int N> void CompareBlocks(std::uint32_t seed)
{
    TestNoise noise(seed);
    constexpr int kStride = 19;
    std::vector<std::uint32_t> map(kStride * 12);
    for (auto& word : map)
        word = Word(noise.Byte(), noise.Byte(), noise.Byte(), noise.Byte());
    for (int trial = 0; trial < 200; ++trial) {
        const std::vector<std::int32_t> xTaps = SeededTaps(noise, N), yTaps = SeededTaps(noise, N);
        const BlockWeights<N> weights(xTaps.data(), yTaps.data());
        const int x0 = noise.Byte() % (kStride - N), y0 = noise.Byte() % (12 - N);
        ASSERT_EQ((Avx2Convolver::Apply<C, N>(map.data(), x0, y0, kStride, weights)),
                  (BaselineConvolver::Apply<C, N>(map.data(), x0, y0, kStride, weights)))
            << "C " << C << " N " << N << " trial " << trial;
    }
}

// A pixel word as lanes, bytes past C left out, as the convolutions give them.
template <int C> __attribute__((target("avx2"))) __m128i Lanes(std::uint32_t word)
{
    return lanes::FromSums<C>(_mm_slli_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(word))), 14));
}

template <int C> std::uint32_t OnlyChannels(std::uint32_t word)
{
    return C == 4 ? word : word & ((1u << (8 * C)) - 1u);
}

template <int C> __attribute__((target("avx2"))) void ComparePixelSteps(std::uint32_t seed, int phases)
{
    TestNoise noise(seed);
    const KernelTable curve = BuildRaisedSineCurve(phases);
    const int curveShift = 14 - std::countr_zero(static_cast<unsigned>(phases));
    auto word = [&] { return Word(noise.Byte(), noise.Byte(), noise.Byte(), noise.Byte()); };
    for (int trial = 0; trial < 4000; ++trial) {
        std::uint32_t pixel = OnlyChannels<C>(word()), lower = OnlyChannels<C>(word());
        std::uint32_t upper = OnlyChannels<C>(word()), edge = OnlyChannels<C>(word());
        // Envelopes around the value most of the time, crossed or empty now
        // and then, values on their bounds, and the strongest edges.
        switch (trial % 6) {
        case 0: std::swap(lower, upper); break;
        case 1: pixel = lower; break;
        case 2: pixel = upper; edge = OnlyChannels<C>(0xFFFFFFFFu); break;
        case 3: upper = lower; break;
        default:
            for (int c = 0; c < C; ++c) {
                const int lo = std::min(Channel(lower, c), Channel(upper, c));
                const int hi = std::max(Channel(lower, c), Channel(upper, c));
                const int v = lo + (hi - lo) * noise.Byte() / 255;
                lower = (lower & ~(255u << (8 * c))) | (std::uint32_t(lo) << (8 * c));
                upper = (upper & ~(255u << (8 * c))) | (std::uint32_t(hi) << (8 * c));
                pixel = (pixel & ~(255u << (8 * c))) | (std::uint32_t(v) << (8 * c));
            }
        }
        ASSERT_EQ(lanes::ToWord(lanes::RefineEdge(Lanes<C>(pixel), Lanes<C>(lower), Lanes<C>(upper),
                                                  Lanes<C>(edge), curve.data(), curveShift)),
                  RefineEdge<C>(pixel, lower, upper, edge, curve.data(), curveShift))
            << "C " << C << " phases " << phases << " trial " << trial;
        ASSERT_EQ(lanes::ToWord(lanes::BlendByEdge(Lanes<C>(pixel), Lanes<C>(lower), Lanes<C>(edge))),
                  BlendByEdge<C>(pixel, lower, edge))
            << "C " << C << " trial " << trial;
    }
}

TEST_F(WideVectorsTest, PixelStepsGiveTheSameBytes)
{
    for (std::uint32_t seed : {4u, 5u})
        for (int phases : {128, 1024, 16384}) {
            ComparePixelSteps<2>(seed, phases);
            ComparePixelSteps<3>(seed, phases);
            ComparePixelSteps<4>(seed, phases);
        }
}

TEST_F(WideVectorsTest, BlockConvolutionsGiveTheSameBytes)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        CompareBlocks<1, 4>(seed);
        CompareBlocks<2, 4>(seed);
        CompareBlocks<3, 4>(seed);
        CompareBlocks<4, 4>(seed);
        CompareBlocks<1, 6>(seed);
        CompareBlocks<2, 6>(seed);
        CompareBlocks<3, 6>(seed);
        CompareBlocks<4, 6>(seed);
    }
}

// Taps of a level sample: the engine's B-spline at a random phase, seeded
// taps, or the largest the column form accepts, both signs.
std::vector<std::int32_t> DetailTaps(TestNoise& noise, const KernelTable& bspline, int phases, int kind)
{
    switch (kind) {
    case 0: {
        const int phase = (noise.Byte() << 8 | noise.Byte()) % phases;
        return {bspline.begin() + phase * 4, bspline.begin() + phase * 4 + 4};
    }
    case 1:
        return SeededTaps(noise, 4);
    default: {
        std::vector<std::int32_t> taps = SeededTaps(noise, 4);
        taps[noise.Byte() % 4] = noise.Byte() % 2 ? 16383 : -16383;
        return taps;
    }
    }
}

// A level of seeded pixels with some flat and some empty stretches, as a
// level holds them.
std::vector<std::uint32_t> SeededLevel(TestNoise& noise, int stride, int rows)
{
    std::vector<std::uint32_t> map(static_cast<std::size_t>(stride) * rows);
    for (auto& word : map)
        word = Word(noise.Byte(), noise.Byte(), noise.Byte(), noise.Byte());
    std::fill(map.begin() + 30, map.begin() + 60, Word(0, 0, 0, 0));
    std::fill(map.begin() + 100, map.begin() + 130, Word(255, 255, 255, 255));
    return map;
}

// The column form's level sample of eight columns against the per-pixel
// convolution of each: the channel sum of the rounded, clamped bytes.
template <int C> __attribute__((target("avx2"))) void CompareLevelSums(std::uint32_t seed)
{
    TestNoise noise(seed);
    constexpr int kStride = 23, kRows = 9;
    const std::vector<std::uint32_t> map = SeededLevel(noise, kStride, kRows);
    for (int phases : {128, 1024, 16384}) {
        const KernelTable bspline = BuildBSplineKernel(phases);
        for (int trial = 0; trial < 300; ++trial) {
            const int base = noise.Byte() % (kStride - 7), y0 = noise.Byte() % (kRows - 3);
            const std::vector<std::int32_t> yTaps = DetailTaps(noise, bspline, phases, trial % 3);
            std::uint32_t rowTaps[4];
            for (int j = 0; j < 4; ++j)
                rowTaps[j] = columns8::DoubledTapPair(yTaps[j], yTaps[j]);
            alignas(32) std::int32_t offsets[8];
            alignas(32) std::uint32_t pairs[2][8];
            std::int32_t expected[8];
            for (int lane = 0; lane < 8; ++lane) {
                // Neighbouring columns mostly share or step their first tap.
                offsets[lane] = trial % 4 == 0 ? noise.Byte() % 5 : std::min(4, lane / (1 + trial % 4));
                const std::vector<std::int32_t> xTaps =
                    DetailTaps(noise, bspline, phases, (trial + lane) % 3);
                pairs[0][lane] = columns8::DoubledTapPair(xTaps[0], xTaps[1]);
                pairs[1][lane] = columns8::DoubledTapPair(xTaps[2], xTaps[3]);
                const std::uint32_t word =
                    BaselineConvolver::Apply<C, 4>(map.data(), base + offsets[lane], y0, kStride,
                                                   BlockWeights<4>(xTaps.data(), yTaps.data()));
                expected[lane] = 0;
                for (int c = 0; c < C; ++c)
                    expected[lane] += Channel(word, c);
            }
            const __m256i xPairs[2] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(pairs[0])),
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(pairs[1]))};
            alignas(32) std::int32_t actual[8];
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(actual),
                columns8::LevelSums<C>(&map[y0 * kStride + base], kStride,
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets)), xPairs,
                                       rowTaps));
            for (int lane = 0; lane < 8; ++lane)
                ASSERT_EQ(actual[lane], expected[lane])
                    << "C " << C << " phases " << phases << " trial " << trial << " lane " << lane;
        }
    }
}

// The level sample of R rows made together (the rows of one source row
// share the level's rows, each with its own vertical taps) against each
// row's per-pixel convolutions: R = 3 and 4 split into passes, so every
// pass and its seams are covered.
template <int C, int R> __attribute__((target("avx2"))) void CompareLevelSumsOfRows(std::uint32_t seed)
{
    TestNoise noise(seed);
    constexpr int kStride = 23, kRows = 9;
    const std::vector<std::uint32_t> map = SeededLevel(noise, kStride, kRows);
    const int phases = 1024;
    const KernelTable bspline = BuildBSplineKernel(phases);
    for (int trial = 0; trial < 200; ++trial) {
        const int base = noise.Byte() % (kStride - 7), y0 = noise.Byte() % (kRows - 3);
        std::vector<std::int32_t> yTaps[R];
        std::uint32_t rowTaps[R][4];
        const std::uint32_t* rowTapPointers[R];
        for (int r = 0; r < R; ++r) {
            yTaps[r] = DetailTaps(noise, bspline, phases, (trial + r) % 3);
            for (int j = 0; j < 4; ++j)
                rowTaps[r][j] = columns8::DoubledTapPair(yTaps[r][j], yTaps[r][j]);
            rowTapPointers[r] = rowTaps[r];
        }
        alignas(32) std::int32_t offsets[8];
        alignas(32) std::uint32_t pairs[2][8];
        std::vector<std::int32_t> xTaps[8];
        for (int lane = 0; lane < 8; ++lane) {
            offsets[lane] = std::min(4, lane / (1 + trial % 3));
            xTaps[lane] = DetailTaps(noise, bspline, phases, (trial + lane) % 3);
            pairs[0][lane] = columns8::DoubledTapPair(xTaps[lane][0], xTaps[lane][1]);
            pairs[1][lane] = columns8::DoubledTapPair(xTaps[lane][2], xTaps[lane][3]);
        }
        const __m256i xPairs[2] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(pairs[0])),
                                   _mm256_load_si256(reinterpret_cast<const __m256i*>(pairs[1]))};
        __m256i totals[R];
        columns8::LevelSumsRows<C, R>(&map[y0 * kStride + base], kStride,
                                      _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets)), xPairs,
                                      rowTapPointers, totals);
        for (int r = 0; r < R; ++r) {
            alignas(32) std::int32_t actual[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(actual), totals[r]);
            for (int lane = 0; lane < 8; ++lane) {
                const std::uint32_t word =
                    BaselineConvolver::Apply<C, 4>(map.data(), base + offsets[lane], y0, kStride,
                                                   BlockWeights<4>(xTaps[lane].data(), yTaps[r].data()));
                int expected = 0;
                for (int c = 0; c < C; ++c)
                    expected += Channel(word, c);
                ASSERT_EQ(actual[lane], expected)
                    << "C " << C << " R " << R << " trial " << trial << " row " << r << " lane " << lane;
            }
        }
    }
}

// The column form's final add against the per-pixel one, bytes past C
// included: changes of every size up to the clamp, and none.
template <int C> __attribute__((target("avx2"))) void CompareChannelAdds(std::uint32_t seed)
{
    TestNoise noise(seed);
    for (int trial = 0; trial < 2000; ++trial) {
        alignas(32) std::uint32_t pixels[8];
        alignas(32) std::int32_t changes[8];
        for (int lane = 0; lane < 8; ++lane) {
            pixels[lane] = Word(noise.Byte(), noise.Byte(), noise.Byte(), noise.Byte());
            const int size = trial % 4 == 0 ? 1024 : (trial % 4 == 1 ? 300 : 8);
            changes[lane] = lane == 3 ? 0 : (noise.Byte() << 8 | noise.Byte()) % (2 * size + 1) - size;
        }
        alignas(32) std::uint32_t actual[8];
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(actual),
            columns8::AddToChannels<C>(_mm256_load_si256(reinterpret_cast<const __m256i*>(pixels)),
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(changes))));
        for (int lane = 0; lane < 8; ++lane)
            ASSERT_EQ(actual[lane], lanes::AddToChannels<C>(pixels[lane], changes[lane]))
                << "C " << C << " trial " << trial << " change " << changes[lane];
    }
}

TEST_F(WideVectorsTest, DetailColumnStepsGiveThePerPixelValues)
{
    for (std::uint32_t seed : {11u, 12u}) {
        CompareLevelSums<1>(seed);
        CompareLevelSums<2>(seed);
        CompareLevelSums<3>(seed);
        CompareLevelSums<4>(seed);
        CompareLevelSumsOfRows<1, 4>(seed);
        CompareLevelSumsOfRows<2, 4>(seed);
        CompareLevelSumsOfRows<3, 3>(seed);
        CompareLevelSumsOfRows<3, 4>(seed);
        CompareLevelSumsOfRows<4, 3>(seed);
        CompareLevelSumsOfRows<4, 4>(seed);
        CompareChannelAdds<1>(seed);
        CompareChannelAdds<2>(seed);
        CompareChannelAdds<3>(seed);
        CompareChannelAdds<4>(seed);
    }
}

// The lattice noise of one axis position: its lattice line's hash residue,
// the next line's, its fraction and its S-curve.
struct NoiseAxisFields {
    int hash, hashNext, fraction, curve;
};

NoiseAxisFields SeededNoiseAxis(TestNoise& noise)
{
    const int hash = (noise.Byte() << 8 | noise.Byte()) % kRandomVectorCount;
    const int fraction = (noise.Byte() << 6 | noise.Byte() >> 2) % kQ14One;
    // Fractions at the cell's ends and in it, S-curves anywhere in 0..2^14.
    const int edgeFraction = std::array{0, kQ14One - 1, fraction}[noise.Byte() % 3];
    return {hash, (hash + 1 + noise.Byte() % 3) % kRandomVectorCount, edgeFraction,
            (noise.Byte() << 6 | noise.Byte() >> 2) % (kQ14One + 1)};
}

// The per-pixel lattice noise: four corners, each (fx g.u + fy g.v) times
// its blend, every product shifted by 14.
int ScalarLatticeNoise(const std::vector<RandomVector>& vectors, const NoiseAxisFields& x,
                       const NoiseAxisFields& y)
{
    auto mul = [](int a, int b) { return (a * b) >> kQ14Shift; };
    auto vector = [&](int a, int b) { return vectors[CombineResidues(a, b)]; };
    const int fx = x.fraction, fy = y.fraction, fx1 = fx - kQ14One, fy1 = fy - kQ14One;
    const RandomVector g00 = vector(x.hash, y.hash), g10 = vector(x.hashNext, y.hash);
    const RandomVector g01 = vector(x.hash, y.hashNext), g11 = vector(x.hashNext, y.hashNext);
    return mul(mul(fx, g00.u) + mul(fy, g00.v), mul(fx1, fy1)) +
           mul(mul(fx1, g10.u) + mul(fy, g10.v), mul(-fy1, x.curve)) +
           mul(mul(fx, g01.u) + mul(fy1, g01.v), mul(-fx1, y.curve)) +
           mul(mul(fx1, g11.u) + mul(fy1, g11.v), mul(x.curve, y.curve));
}

// The noise of eight columns for a run of rows that share lattice rows (as
// the rows of one source row do), repeat one, step on, jump away and come
// back, against the per-pixel noise of every row and column: a lattice row
// kept from an earlier row must be the one asked for.
__attribute__((target("avx2"))) void CompareColumnNoiseOfRows()
{
    TrellisRandom random;
    const std::vector<RandomVector> vectors = BuildRandomVectors(random);
    std::vector<std::uint32_t> words;
    for (const RandomVector& vector : vectors)
        words.push_back(noise8::VectorWord(vector));
    TestNoise noise(61);
    for (int trial = 0; trial < 300; ++trial) {
        NoiseAxisFields columns[8];
        int hash[8], hashNext[8], fraction[8], curve[8];
        for (int lane = 0; lane < 8; ++lane) {
            columns[lane] = SeededNoiseAxis(noise);
            hash[lane] = columns[lane].hash;
            hashNext[lane] = columns[lane].hashNext;
            fraction[lane] = columns[lane].fraction;
            curve[lane] = columns[lane].curve;
        }
        noise8::ColumnNoise shared(words.data(), hash, hashNext, fraction, curve);
        NoiseAxisFields row = SeededNoiseAxis(noise);
        NoiseAxisFields first = row;
        for (int r = 0; r < 12; ++r) {
            switch ((trial + r) % 5) {
            case 0:  // the next cell: its own lattice row is this row's next
                row = {row.hashNext, (row.hashNext + 1) % kRandomVectorCount, row.fraction / 2, row.curve / 3};
                break;
            case 1:  // the same cell, another fraction
                row.fraction = (row.fraction + 4099) % kQ14One;
                break;
            case 2:  // anywhere else
                row = SeededNoiseAxis(noise);
                break;
            case 3:  // back to the first row's cell
                row = first;
                break;
            default:  // a next lattice row that is the own one of the row before
                row.hashNext = first.hash;
                break;
            }
            alignas(32) std::int32_t actual[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(actual),
                               shared.Row(row.hash, row.hashNext, row.fraction, row.curve));
            for (int lane = 0; lane < 8; ++lane)
                ASSERT_EQ(actual[lane], ScalarLatticeNoise(vectors, columns[lane], row))
                    << "trial " << trial << " row " << r << " lane " << lane;
        }
    }
}

TEST_F(WideVectorsTest, ColumnNoiseOfRowsGivesThePerPixelValues)
{
    CompareColumnNoiseOfRows();
}

// The pyramid's steps on both paths, over some coarse rows of a level:
// the same bytes in those rows, nothing written outside them. The finer
// map has flat, softly textured and rough rows, so blocks fall on both
// sides of the deviation at which an amplitude becomes an edge.
TEST_F(WideVectorsTest, PyramidStepsGiveTheSameBytes)
{
    TestNoise noise(41);
    for (int channels = 1; channels <= 4; ++channels) {
        for (int width : {1, 7, 8, 9, 17, 40}) {
            SCOPED_TRACE(::testing::Message() << channels << " channels, width " << width);
            constexpr int kRows = 12;
            std::vector<std::uint32_t> finer(static_cast<std::size_t>(2 * width) * 2 * kRows);
            for (std::size_t i = 0; i < finer.size(); ++i) {
                const int spread = std::array{1, 9, 17, 33, 256}[(i / (2 * width)) % 5];
                auto value = [&] { return 100 + noise.Byte() % spread - spread / 2; };
                finer[i] = Word(value(), value(), value(), value());
            }
            // Whatever the coarse map held before, as the engine's maps do.
            std::vector<std::uint32_t> before(static_cast<std::size_t>(width) * kRows);
            for (auto& word : before)
                word = Word(noise.Byte(), noise.Byte(), noise.Byte(), noise.Byte());
            for (auto [rowBegin, rowEnd] : {std::pair{0, kRows}, std::pair{3, 7}}) {
                std::vector<std::uint32_t> plain = before, wide = before;
                DownsampleMean2x2(width, rowBegin, rowEnd, channels, finer.data(), plain.data());
                DownsampleMean2x2Avx2(width, rowBegin, rowEnd, channels, finer.data(), wide.data());
                ASSERT_EQ(wide, plain) << "means of rows " << rowBegin << ".." << rowEnd;
                DetailDifference2x2(width, rowBegin, rowEnd, channels, finer.data(), plain.data());
                DetailDifference2x2Avx2(width, rowBegin, rowEnd, channels, finer.data(), wide.data());
                ASSERT_EQ(wide, plain) << "amplitudes of rows " << rowBegin << ".." << rowEnd;
                EXPECT_TRUE(std::equal(before.begin(), before.begin() + rowBegin * width, wide.begin()));
                EXPECT_TRUE(
                    std::equal(before.begin() + rowEnd * width, before.end(), wide.begin() + rowEnd * width));
                // Texture and edges both occur, so both sides of the rule are compared.
                const auto amplitude = [&](std::uint32_t word) { return Channel(word, 0); };
                EXPECT_TRUE(std::any_of(plain.begin() + rowBegin * width, plain.begin() + rowEnd * width,
                                        [&](std::uint32_t word) { return amplitude(word) > 0; }));
            }
        }
    }
}

#endif

// A run with detail on the AVX2 path or the plain one, with the row tables
// or pixel by pixel from positions alone; whether it added the detail eight
// columns at a time.
struct DetailRun {
    TestImage output;
    bool byColumns = false;
};

DetailRun RunWithDetail(const TestImage& image, int dw, int dh, int mode, int amount, bool wide,
                        bool rowTables)
{
    SetWideVectorsAllowed(wide);
    MemoryParams params(image, dw, dh);
    params.m_detail = amount;
    TrellisEngine engine(params);
    DetailRun run;
    if (!engine.Setup(mode)) {
        ADD_FAILURE() << "the run did not start";
        return run;
    }
    engine.m_allowWeightCache = rowTables;
    engine.RunRows(mode);
    EXPECT_EQ(engine.m_error, 0);
    EXPECT_EQ(params.m_usedWideVectors, wide);
    run.output = params.m_output;
    run.byColumns = engine.AddsDetailByColumns();
    engine.Release();
    return run;
}

// The detail eight columns at a time against the per-pixel paths: 1 to 4
// channels, every interpolator, whole and odd factors (both axes alike and
// not), a width reduction, widths that are no multiple of eight, and
// amounts up to the column form's limit and past it.
TEST_F(WideVectorsTest, DetailByColumnsGivesThePerPixelBytes)
{
    struct Case {
        int channels, sw, sh, dw, dh, mode, amount;
        bool byColumns;  // whether the column form takes the run
    };
    const Case cases[] = {
        {3, 37, 23, 40, 25, kTrellisAdaptive, 12, true},      // 1.07x
        {3, 37, 23, 74, 46, kTrellisAdaptive, 12, true},      // 2x
        {3, 37, 23, 125, 78, kTrellisAdaptive, 12, true},     // 3.37x
        {3, 37, 23, 148, 92, kTrellisAdaptive, 12, true},     // 4x
        {3, 37, 23, 125, 25, kTrellisAdaptive, 12, true},     // 3.37x by 1.07x
        {3, 37, 23, 40, 78, kTrellisAdaptive, 12, true},      // 1.07x by 3.37x
        {3, 37, 23, 22, 60, kTrellisAdaptive, 12, true},      // narrower, taller
        {1, 37, 23, 125, 78, kTrellisAdaptive, 12, true},     //
        {2, 37, 23, 125, 78, kTrellisAdaptive, 12, true},     //
        {4, 37, 23, 125, 78, kTrellisAdaptive, 12, true},     //
        {1, 61, 9, 205, 31, kTrellisAdaptive, 2, true},       // a wide strip
        {2, 37, 23, 40, 25, kTrellisAdaptive, 40, true},      //
        {4, 37, 23, 148, 92, kTrellisAdaptive, 40, true},     //
        {3, 37, 23, 125, 78, kTrellisNearest, 12, true},      //
        {3, 37, 23, 125, 78, kTrellisCubic, 12, true},        //
        {3, 37, 23, 125, 78, kTrellisBSpline, 12, true},      //
        {4, 37, 23, 125, 78, kTrellisLanczos, 12, true},      //
        {4, 37, 23, 125, 78, kTrellisAdaptive, 2047, true},   // the largest amount it takes
        {4, 37, 23, 125, 78, kTrellisAdaptive, -2047, true},  //
        {4, 37, 23, 125, 78, kTrellisAdaptive, 2048, false},  // past it: pixel by pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.channels << " channels, " << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                     << ", mode " << c.mode << ", amount " << c.amount);
        const TestImage image = MakeTexturedImage(c.sw, c.sh, c.channels, 30u + c.channels);
        const DetailRun columns = RunWithDetail(image, c.dw, c.dh, c.mode, c.amount, true, true);
        EXPECT_EQ(columns.byColumns, c.byColumns);
        // The detail really is there, so the comparison covers it.
        EXPECT_NE(columns.output.pixels,
                  RunWithDetail(image, c.dw, c.dh, c.mode, 0, true, true).output.pixels);
        EXPECT_EQ(columns.output.pixels,
                  RunWithDetail(image, c.dw, c.dh, c.mode, c.amount, false, true).output.pixels);
        EXPECT_EQ(columns.output.pixels,
                  RunWithDetail(image, c.dw, c.dh, c.mode, c.amount, true, false).output.pixels);
    }
}

// Whole runs: every interpolator, with and without detail and
// anti-aliasing, 1 to 4 channels, an odd factor and a reduction.
TEST_F(WideVectorsTest, WholeRunsGiveTheSameBytes)
{
    struct Shape {
        int sw, sh, dw, dh;
    };
    for (int channels = 1; channels <= 4; ++channels) {
        const TestImage image = MakeTexturedImage(37, 29, channels, 7u + channels);
        for (Shape shape : {Shape{37, 29, 122, 95}, Shape{37, 29, 23, 40}}) {
            for (int mode = kTrellisNearest; mode <= kTrellisAdaptive; ++mode) {
                for (int variant = 0; variant < 3; ++variant) {
                    SCOPED_TRACE(::testing::Message() << "channels " << channels << " mode " << mode
                                                      << " variant " << variant << " width " << shape.dw);
                    TestImage outputs[2];
                    for (int wide = 0; wide < 2; ++wide) {
                        SetWideVectorsAllowed(wide == 1);
                        MemoryParams params(image, shape.dw, shape.dh);
                        params.m_detail = variant == 1 ? 12 : 0;
                        params.m_bAntiAliasing = variant == 2;
                        ASSERT_TRUE(RunTrellis(&params, mode));
                        // Otherwise the comparison could be of one path with itself.
                        ASSERT_EQ(params.m_usedWideVectors, wide == 1);
                        outputs[wide] = params.m_output;
                    }
                    EXPECT_EQ(outputs[0].pixels, outputs[1].pixels);
                }
            }
        }
    }
}

// The path a run and the mask take: 1 for AVX2, 2 for the plain loops, 3
// when the two disagree.
int PathTaken()
{
    const TestImage image = MakeTexturedImage(21, 17, 3, 5u);
    MemoryParams params(image, 64, 52);
    params.m_detail = 2;
    if (!RunTrellis(&params, kTrellisAdaptive))
        return 4;
    UnsharpMaskPostProcess mask(nullptr);
    mask.SetRadius(2.5);
    mask.SetAmount(1.0);
    mask.Init(vex::IntRect(0, 0, 64, 52), vex::kPixelRGB8);
    if (mask.UsesWideVectors() != params.m_usedWideVectors)
        return 3;
    return params.m_usedWideVectors ? 1 : 2;
}

TEST_F(WideVectorsTest, TheSetterChoosesThePath)
{
    for (bool allowed : {false, true, false}) {
        SetWideVectorsAllowed(allowed);
        EXPECT_EQ(PathTaken(), allowed ? 1 : 2) << (allowed ? "allowed" : "forbidden");
    }
}

// The environment is read once, when the program starts, so each case runs
// in a fresh copy of this test program (a death test that re-executes it)
// with the variable set as the case says.
TEST_F(WideVectorsTest, TheEnvironmentChoosesThePath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("GRANDIX_NO_AVX2");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* value;  // null: unset
        int path;
    };
    for (const Case& c : {Case{nullptr, 1}, Case{"0", 1}, Case{"1", 2}, Case{"yes", 2}}) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("GRANDIX_NO_AVX2", c.value, 1);
        else
            unsetenv("GRANDIX_NO_AVX2");
        EXPECT_EXIT(std::exit(PathTaken()), ::testing::ExitedWithCode(c.path), "");
    }
    if (saved)
        setenv("GRANDIX_NO_AVX2", saved->c_str(), 1);
    else
        unsetenv("GRANDIX_NO_AVX2");
}

}  // namespace
