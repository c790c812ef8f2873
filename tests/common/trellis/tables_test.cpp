// Geometry, kernel tables, random vectors and staircase templates of the
// Trellis engine.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>

#include "common/trellis/edgetemplates.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trelliskernels.h"
#include "common/trellis/trellisrandom.h"

using namespace trellis;

namespace {

// One expected geometry: the source size as floats (the rectangle takes floats), the destination
// size, and the window width, window rows and phase count that ComputeTrellisGeometry must produce
// for them.
struct GeometryCase {
    float srcWidth, srcHeight;
    int dstWidth, dstHeight;
    int width, rows, phases;
};

// Shown for a failing case instead of the raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.srcWidth << "x" << c.srcHeight << " -> " << c.dstWidth << "x" << c.dstHeight << ": W "
         << c.width << ", R " << c.rows << ", " << c.phases << " phases";
}

// "100x100_to_300x300": the sizes say which case failed.
std::string GeometryCaseName(const ::testing::TestParamInfo<GeometryCase>& info)
{
    // Sizes are truncated to whole numbers for the name; every case below differs in at least one
    // size, so the names stay unique as gtest requires within a suite.
    const GeometryCase& c = info.param;
    return std::to_string(static_cast<int>(c.srcWidth)) + "x" +
           std::to_string(static_cast<int>(c.srcHeight)) + "_to_" + std::to_string(c.dstWidth) + "x" +
           std::to_string(c.dstHeight);
}

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

// Besides the three sizes, phases must equal 2 to the power bits, so the two fields cannot drift
// apart; 128 phases means bits is 7.
TEST_P(GeometryTest, WindowAndPhases)
{
    const GeometryCase& c = GetParam();
    TrellisGeometry g;
    // ASSERT rather than EXPECT, so a refused rectangle ends the case before g is read.
    ASSERT_TRUE(ComputeTrellisGeometry({0.0f, 0.0f, c.srcWidth, c.srcHeight}, c.dstWidth, c.dstHeight, g));
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.windowRows, c.rows);
    EXPECT_EQ(g.phases, c.phases);
    EXPECT_EQ(1 << g.bits, g.phases);
}

// The expected widths fit width + 64 rounded up to a multiple of 8: 100 → 164 → 168, 20 → 84 → 88,
// 10000 → 10064 as it is. "Strictly above" matters at ratio 2: 64 × 2 = 128, so the phases go to
// 256, not 128.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GeometryTest,
    ::testing::Values(
        // Width plus margins, raised to a multiple of 8.
        GeometryCase{100, 100, 100, 100, 168, 168, 128}, GeometryCase{101, 100, 101, 100, 168, 168, 128},
        GeometryCase{100, 40, 100, 40, 168, 104, 128},
        // Wide rows: the map budget allows 6 rows, raised to 76 then 80.
        GeometryCase{10000, 500, 10000, 500, 10064, 80, 128},
        // Tall narrow source: capped at 240 rows.
        GeometryCase{20, 5000, 20, 5000, 88, 240, 128},
        // Phases: the power of two strictly above 64 x the ratio.
        GeometryCase{100, 100, 300, 300, 168, 168, 256}, GeometryCase{100, 100, 200, 200, 168, 168, 256},
        // The height only counts when 16 x its ratio beats the width's p.
        GeometryCase{100, 100, 100, 500, 168, 168, 512}, GeometryCase{100, 100, 100, 400, 168, 168, 128},
        // Reductions keep p = 64.
        GeometryCase{100, 100, 50, 50, 168, 168, 128}, GeometryCase{6000, 4000, 24000, 16000, 6064, 80, 512},
        GeometryCase{1500, 1000, 6000, 4000, 1568, 80, 512},
        GeometryCase{3000, 100, 3000, 3200, 3064, 80, 4096},
        // Huge enlargements stop at 2^14 phases.
        GeometryCase{10, 10, 30000, 30000, 80, 80, 16384}),
    GeometryCaseName);

// Each refused call spoils one input: a zero, negative, NaN or huge source size, a NaN origin, or
// a zero or negative destination size; the same g is reused throughout.
TEST(GeometryTest, RefusesUnusableRectangles)
{
    TrellisGeometry g;
    const float nan = std::nanf("");
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, 0, 10}, 10, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, 10, 0}, 10, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, -5, 10}, 10, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, nan, 10}, 10, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({nan, 0, 10, 10}, 10, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, 10, 10}, 0, 10, g));
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, 10, 10}, 10, -1, g));
    // A finite but enormous width is refused as well as NaN.
    EXPECT_FALSE(ComputeTrellisGeometry({0, 0, 1e30f, 10}, 10, 10, g));
    // A fractional origin and a half-pixel source size still pass, so a positive sub-pixel
    // rectangle counts as usable.
    EXPECT_TRUE(ComputeTrellisGeometry({0.5f, 0.25f, 0.5f, 0.5f}, 10, 10, g));
}

// ---------------------------------------------------------------------------

struct KernelShape {
    const char* name;
    // Builds a table for the given phase count, phase-major: phase p's taps start at p × taps.
    KernelTable (*build)(int);
    int taps;
    // How far tap t of phase p may differ from the reversed tap of phase (phases − p).
    int mirrorTolerance;  // the sinc is normalised by a sum taken in tap order
    // How far one phase's tap sum may stray from 16384.
    int sumTolerance;
};

// Only the sinc is allowed a mirror difference of 1; the other three must mirror exactly.
const KernelShape kKernels[] = {
    {"bspline", BuildBSplineKernel, kBSplineTaps, 0, 2},
    {"cubic", BuildCubicKernel, kCubicTaps, 0, 2},
    {"lanczos", BuildLanczosKernel, kLanczosTaps, 0, 6},
    {"sinc8", BuildSincKernel, kSinc8Taps, 1, 4},
};

// Every phase's taps must sum to about 16384 (1.0 in the 14-bit fixed point used throughout), and
// phase p must be phase (phases − p) read backwards.
TEST(KernelTest, TapSumsAndMirrorSymmetry)
{
    for (int phases : {128, 256, 512, 4096, 16384}) {
        for (const KernelShape& k : kKernels) {
            SCOPED_TRACE(std::string(k.name) + " phases " + std::to_string(phases));
            KernelTable table = k.build(phases);
            ASSERT_EQ(table.size(), static_cast<std::size_t>(phases) * k.taps);
            for (int p = 0; p < phases; ++p) {
                const std::int32_t* taps = &table[p * k.taps];
                int sum = std::accumulate(taps, taps + k.taps, 0);
                ASSERT_NEAR(sum, 16384, k.sumTolerance) << "phase " << p;
                // Phase 0 has no mirror: phases − 0 would index one phase past the table.
                if (p == 0) {
                    continue;
                }
                // With 128 phases and 4 taps, phase 1 is checked against phase 127, tap 0 against
                // tap 3.
                const std::int32_t* mirror = &table[(phases - p) * k.taps];
                for (int t = 0; t < k.taps; ++t)
                    ASSERT_NEAR(taps[t], mirror[k.taps - 1 - t], k.mirrorTolerance)
                        << "phase " << p << " tap " << t;
            }
        }
    }
}

// At phase 0 the interpolating kernels put all of 16384 on one tap, at index taps/2 − 1. The
// B-spline still blurs: 16384/6 = 2730.7 → 2731 and 4 × 16384/6 = 10922.7 → 10923, a sum of 16385,
// within its tolerance of 2.
TEST(KernelTest, PhaseZeroTaps)
{
    // Two phase counts show that phase 0 does not depend on the count.
    for (int phases : {128, 1024}) {
        EXPECT_EQ(BuildBSplineKernel(phases)[0], 2731);
        EXPECT_EQ(BuildBSplineKernel(phases)[1], 10923);
        EXPECT_EQ(BuildBSplineKernel(phases)[2], 2731);
        EXPECT_EQ(BuildBSplineKernel(phases)[3], 0);
        KernelTable cubic = BuildCubicKernel(phases);
        EXPECT_EQ(std::vector<int>(cubic.begin(), cubic.begin() + 4), (std::vector<int>{0, 16384, 0, 0}));
        KernelTable lanczos = BuildLanczosKernel(phases);
        EXPECT_EQ(std::vector<int>(lanczos.begin(), lanczos.begin() + 6),
                  (std::vector<int>{0, 0, 16384, 0, 0, 0}));
        KernelTable sinc = BuildSincKernel(phases);
        EXPECT_EQ(std::vector<int>(sinc.begin(), sinc.begin() + 8),
                  (std::vector<int>{0, 0, 0, 16384, 0, 0, 0, 0}));
    }
}

TEST(KernelTest, HalfPhaseValues)
{
    // At half a pixel the cubic taps are -1/16, 9/16, 9/16, -1/16 and the
    // B-spline's 1/48, 23/48, 23/48, 1/48.
    KernelTable cubic = BuildCubicKernel(256);
    // Phase 128 of 256 is the half pixel; its taps sit at 128 × 4 up to 129 × 4. −1/16 and 9/16 of
    // 16384 are −1024 and 9216; 1/48 and 23/48 are 341.3 → 341 and 7850.7 → 7851.
    EXPECT_EQ(std::vector<int>(cubic.begin() + 128 * 4, cubic.begin() + 129 * 4),
              (std::vector<int>{-1024, 9216, 9216, -1024}));
    KernelTable bspline = BuildBSplineKernel(256);
    EXPECT_EQ(std::vector<int>(bspline.begin() + 128 * 4, bspline.begin() + 129 * 4),
              (std::vector<int>{341, 7851, 7851, 341}));
}

// The curve has phases + 1 entries, so both ends 0 and 16384 are stored. It is point-symmetric
// about the middle and never falls. At a quarter, (1 + sin(−π/4))/2 × 16384 = 0.14645 × 16384 =
// 2399.4 → 2399.
TEST(KernelTest, RaisedSineRunsFromZeroToOneSymmetrically)
{
    for (int phases : {128, 256, 2048, 16384}) {
        SCOPED_TRACE(phases);
        KernelTable curve = BuildRaisedSineCurve(phases);
        ASSERT_EQ(curve.size(), static_cast<std::size_t>(phases) + 1);
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[phases / 2], 8192);
        EXPECT_EQ(curve[phases], 16384);
        for (int i = 0; i <= phases; ++i) {
            ASSERT_EQ(curve[i] + curve[phases - i], 16384) << i;
            if (i > 0) {
                ASSERT_GE(curve[i], curve[i - 1]) << i;
            }
        }
    }
    // sin(-pi/4) at a quarter of the way.
    EXPECT_EQ(BuildRaisedSineCurve(128)[32], 2399);
}

// The block is indexed y × 5 + x with the centre at 12; 3604 is 0.22 × 16384. The expected weights
// fit 16384 − ⌊3604 × d⌋: d = 1 gives 12780, and d = √2 gives 3604 × 1.4142 = 5096.9 → 11288.
TEST(KernelTest, ConeWeightsFallWithDistance)
{
    // Default sensitivity 0.22: distances 0, 1, sqrt 2, 2, sqrt 5, sqrt 8.
    ConeKernel cone = BuildConeKernel(3604);
    EXPECT_EQ(cone[12], 16384);
    EXPECT_EQ(cone[11], 12780);
    EXPECT_EQ(cone[7], 12780);
    EXPECT_EQ(cone[6], 11288);
    EXPECT_EQ(cone[10], 9176);
    EXPECT_EQ(cone[2], 9176);
    EXPECT_EQ(cone[1], 8326);
    EXPECT_EQ(cone[5], 8326);
    EXPECT_EQ(cone[0], 6191);
    EXPECT_EQ(cone[24], 6191);
    // Symmetric under every turn and mirror of the 5 x 5 block.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Transposing and mirroring left-right together generate all eight turns and mirrors
            // of the square.
            EXPECT_EQ(cone[y * 5 + x], cone[x * 5 + y]);
            EXPECT_EQ(cone[y * 5 + x], cone[y * 5 + 4 - x]);
        }
    }

    // No fall-off: every weight is full.
    ConeKernel flat = BuildConeKernel(0);
    for (int w : flat)
        EXPECT_EQ(w, 16384);
    // Full fall-off: only the centre counts; negative weights become 0.
    ConeKernel centre = BuildConeKernel(16384);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(centre[i], i == 12 ? 16384 : 0) << i;
    // Half fall-off reaches zero at distance 2, since 16384 − 8192 × 2 = 0; at √2 it keeps 16384 −
    // ⌊11585.2⌋.
    ConeKernel half = BuildConeKernel(8192);
    EXPECT_EQ(half[11], 8192);
    EXPECT_EQ(half[6], 16384 - 11585);
    EXPECT_EQ(half[10], 0);
    EXPECT_EQ(half[0], 0);
}

// ---------------------------------------------------------------------------

TEST(RandomVectorTest, UnitVectorsFromAFixedSeed)
{
    // Two default-constructed generators must give identical tables, so the default seed is fixed.
    TrellisRandom first;
    TrellisRandom second;
    std::vector<RandomVector> a = BuildRandomVectors(first);
    std::vector<RandomVector> b = BuildRandomVectors(second);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kRandomVectorCount));
    ASSERT_EQ(b.size(), a.size());
    int distinctDirections = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].u, b[i].u) << i;
        ASSERT_EQ(a[i].v, b[i].v) << i;
        double length = std::hypot(a[i].u, a[i].v);
        // Each vector has length 16384 within 2, a unit vector in 14-bit fixed point.
        ASSERT_NEAR(length, 16384.0, 2.0) << i;
        // Counts changes between neighbouring entries; more than 4000 of them means repeated
        // directions are rare.
        if (i > 0 && (a[i].u != a[i - 1].u || a[i].v != a[i - 1].v))
            ++distinctDirections;
    }
    EXPECT_GT(distinctDirections, 4000);

    // Another seed gives another table.
    TrellisRandom other(12345);
    std::vector<RandomVector> c = BuildRandomVectors(other);
    // Packs u and v into one number, so the check fails only if both components of the first
    // vector match.
    EXPECT_NE(c[0].u * 65536 + c[0].v, a[0].u * 65536 + a[0].v);
}

// ---------------------------------------------------------------------------

TEST(EdgeTemplateTest, CountsThresholdsAndShapes)
{
    EdgeTemplateSet set = BuildEdgeTemplates();
    // Expected template counts for run lengths 2 to 7. Each is a multiple of 4 because the
    // templates come in four blocks of count/4, one per orientation.
    const int counts[] = {8, 16, 16, 24, 24, 32};
    for (int s = 0; s < kTemplateSizes; ++s) {
        int runLength = s + 2;
        const EdgeTemplateSize& size = set.sizes[s];
        SCOPED_TRACE(runLength);
        EXPECT_EQ(size.count, counts[s]);
        // Run length 3 gives 1785. The pattern checked below has 7 cells equal to 1, and 7 × 255 =
        // 1785.
        EXPECT_EQ(size.threshold, 510 * runLength + 255);
        ASSERT_EQ(size.pattern.size(), static_cast<std::size_t>(size.count));
        ASSERT_EQ(size.weight.size(), static_cast<std::size_t>(size.count));
        for (int i = 0; i < size.count; ++i) {
            const EdgeTemplate& p = size.pattern[i];
            const EdgeTemplate& w = size.weight[i];
            // Horizontal templates first (the c originals and their mirrors),
            // then vertical, horizontal, vertical turns.
            bool horizontal = (i / (size.count / 4)) % 2 == 0;
            EXPECT_EQ(p.width, horizontal ? runLength + 1 : 3) << i;
            EXPECT_EQ(p.height, horizontal ? 3 : runLength + 1) << i;
            // The anchor sits on a bright cell of the run next to the edge.
            EXPECT_EQ(p.Cell(p.anchorX, p.anchorY), 1) << i;
            // A perfect staircase (bright where the cell is positive) gives
            // exactly the threshold in every orientation.
            int dot = 0;
            for (int cell : p.cells)
                dot += cell > 0 ? 255 * cell : 0;
            EXPECT_EQ(dot, size.threshold) << i;
            // Weight templates are 3 x 3 on the anchor and sum to about 512.
            EXPECT_EQ(w.width, 3);
            EXPECT_EQ(w.height, 3);
            EXPECT_EQ(w.anchorX, 1);
            EXPECT_EQ(w.anchorY, 1);
            int sum = std::accumulate(w.cells.begin(), w.cells.end(), 0);
            EXPECT_GE(sum, 508) << i;
            EXPECT_LE(sum, 512) << i;
        }
    }
}

TEST(EdgeTemplateTest, WeightValues)
{
    EdgeTemplateSet set = BuildEdgeTemplates();
    // Reads the middle column, x = 1, from top to bottom.
    auto column = [](const EdgeTemplate& t) {
        return std::vector<int>{t.Cell(1, 0), t.Cell(1, 1), t.Cell(1, 2)};
    };
    EXPECT_EQ(column(set.sizes[0].weight[0]), (std::vector<int>{166, 172, 172}));
    EXPECT_EQ(column(set.sizes[1].weight[0]), (std::vector<int>{204, 153, 153}));
    EXPECT_EQ(column(set.sizes[1].weight[1]), (std::vector<int>{70, 220, 220}));
    // The first quarter turn lays the column on its side, top cell to the left.
    const EdgeTemplate& turned = set.sizes[0].weight[2];
    EXPECT_EQ(turned.Cell(0, 1), 166);
    EXPECT_EQ(turned.Cell(1, 1), 172);
    EXPECT_EQ(turned.Cell(2, 1), 172);
}

TEST(EdgeTemplateTest, PatternLayoutAndTurns)
{
    EdgeTemplateSet set = BuildEdgeTemplates();
    // The 12 cells are row-major, 4 wide and 3 high: rows −2 −2 −2 0 / 1 1 1 −1 / 1 1 1 1. The
    // anchor (2, 1) is cell 6, a 1.
    const EdgeTemplate& p = set.sizes[1].pattern[0];  // run length 3, j = 0
    EXPECT_EQ(p.cells, (std::vector<int>{-2, -2, -2, 0, 1, 1, 1, -1, 1, 1, 1, 1}));
    EXPECT_EQ(p.anchorX, 2);
    EXPECT_EQ(p.anchorY, 1);
    // Index 2 of the first block of four holds the left-right mirror; the anchor moves from x = 2
    // to 4 − 1 − 2 = 1.
    const EdgeTemplate& mirrored = set.sizes[1].pattern[2];
    EXPECT_EQ(mirrored.cells, (std::vector<int>{0, -2, -2, -2, -1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(mirrored.anchorX, 1);

    // Four quarter turns give the template back.
    EdgeTemplate t = p;
    for (int k = 0; k < 4; ++k)
        t = TurnTemplate(t);
    EXPECT_EQ(t.cells, p.cells);
    EXPECT_EQ(t.anchorX, p.anchorX);
    EXPECT_EQ(t.anchorY, p.anchorY);
    // Index 4 starts the second block (one turn) and index 12 starts the fourth (three turns).
    EXPECT_EQ(set.sizes[1].pattern[4].cells, TurnTemplate(p).cells);
    EXPECT_EQ(set.sizes[1].pattern[12].cells, TurnTemplate(TurnTemplate(TurnTemplate(p))).cells);
}

}  // namespace
