// Artificial detail of the Trellis engine: the detail pyramid and the
// lattice noise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/trellis/trellisengine.h"
#include "trellis_testing.h"

using namespace trellis_testing;

namespace {

PresetSettings WithDetail(int detail)
{
    return PresetSettings(0.2304f, 0.493686f, 0.375f, detail, false);
}

int Ch(std::uint32_t word, int c)
{
    return (word >> (8 * c)) & 255;
}

// An engine set up for a dstWidth x dstHeight run of `image` with detail on,
// but with no rows loaded.
struct DetailEngine {
    MemoryParams params;
    TrellisEngine engine;
    DetailEngine(const TestImage& image, int dstWidth, int dstHeight)
        : params(image, dstWidth, dstHeight), engine(params)
    {
        params.m_detail = 12;
        EXPECT_TRUE(engine.Setup(kTrellisAdaptive));
    }
};

TEST(TrellisDetailTest, LatticeNoiseIsZeroOnTheLatticeAndContinuousAcrossCells)
{
    TestImage image = Flat(2, 2, 1, 0);
    DetailEngine big(image, 300, 300);  // 2^14 phases: the S-curve at full resolution
    const TrellisEngine& e = big.engine;
    ASSERT_EQ(e.m_bits, 14);
    int largest = 0;
    for (int ix = -3; ix < 6; ++ix) {
        for (int iy = -2; iy < 5; ++iy) {
            const std::int64_t x = std::int64_t{ix} * 16384, y = std::int64_t{iy} * 16384;
            EXPECT_EQ(e.LatticeNoise(x, y), 0) << ix << ", " << iy;
            for (int f = 1000; f < 16384; f += 3000) {
                // Across a vertical and a horizontal cell border.
                EXPECT_LE(std::abs(e.LatticeNoise(x - 1, y + f) - e.LatticeNoise(x, y + f)), 4);
                EXPECT_LE(std::abs(e.LatticeNoise(x + f, y - 1) - e.LatticeNoise(x + f, y)), 4);
                largest = std::max(largest, std::abs(e.LatticeNoise(x + f, y + f / 2)));
            }
        }
    }
    // It is noise, not nothing.
    EXPECT_GT(largest, 2000);
}

TEST(TrellisDetailTest, PyramidHoldsDetailAmplitudesOfBlocksFromTheWindowTop)
{
    // Rows alternate in pairs, so blocks of rows (2j, 2j+1) are flat while
    // blocks of rows (2j+1, 2j+2) are not. Which pairing the pyramid sees
    // depends on the parity of the window's top row.
    TestImage image(64, 64, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.At(x, y) = Word(((y / 2) % 2) ? 100 : 108, ((y / 2) % 2) ? 100 : 200);
    for (int top : {-32, -31}) {
        SCOPED_TRACE(top);
        DetailEngine d(image, 128, 128);
        TrellisEngine& e = d.engine;
        e.m_originX = -32;
        e.m_windowY0 = -32;
        d.params.SetSourceWindow(-32, -32, e.m_width, 128);
        e.AdvanceWindow(top, top + 64, kWindowEdge | kWindowEnvelopes | kWindowPyramid);
        ASSERT_EQ(e.m_ringTop, top);
        // Level 1 row j covers map rows 2j, 2j+1, that is image rows top + 2j, top + 2j + 1.
        for (int j = 20; j < 40; ++j) {
            int imageRow = top + 2 * j;
            bool straddles = ((imageRow / 2) % 2) != (((imageRow + 1) / 2) % 2);
            std::uint32_t amplitude = e.m_level[0][static_cast<std::size_t>(j) * e.m_levelWidth[0] + 20];
            // Channel 0: deviations 4 x 4 = 16 -> 64. Channel 1: 4 x 50 = 200 -> an edge, 0.
            EXPECT_EQ(Ch(amplitude, 0), straddles ? 64 : 0) << j;
            EXPECT_EQ(Ch(amplitude, 1), 0) << j;
        }
    }
}

TEST(TrellisDetailTest, DeviationOf64IsAnEdgeNotTexture)
{
    // Columns alternate 0 / 32 (deviation sum 64) and 0 / 31 (sum 62).
    TestImage image(64, 64, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.At(x, y) = Word(x % 2 ? 32 : 0, x % 2 ? 31 : 0);
    DetailEngine d(image, 128, 128);
    TrellisEngine& e = d.engine;
    e.m_originX = -32;
    e.m_windowY0 = -32;
    d.params.SetSourceWindow(-32, -32, e.m_width, 128);
    e.AdvanceWindow(-32, 32, kWindowEdge | kWindowEnvelopes | kWindowPyramid);
    std::uint32_t amplitude = e.m_level[0][static_cast<std::size_t>(30) * e.m_levelWidth[0] + 30];
    EXPECT_EQ(Ch(amplitude, 0), 0);    // s = 64
    EXPECT_EQ(Ch(amplitude, 1), 248);  // s = 62 (mean 15: 15 + 16 + 15 + 16)
}

TEST(TrellisDetailTest, NothingIsAddedToFlatAreasCleanEdgesOrReductions)
{
    struct Case {
        const char* what;
        TestImage image;
        int dw, dh;
    };
    const Case cases[] = {
        {"flat grey", Flat(30, 30, 3, Word(128, 64, 200)), 90, 90},
        {"flat white", Flat(30, 30, 1, Word(255)), 120, 120},
        {"vertical edge",
         [] {
             TestImage t(30, 30, 3);
             for (int y = 0; y < 30; ++y)
                 for (int x = 0; x < 30; ++x)
                     t.At(x, y) = x < 13 ? Word(0, 0, 0) : Word(255, 255, 255);
             return t;
         }(),
         120, 120},
        {"diagonal edge",
         [] {
             TestImage t(30, 30, 1);
             for (int y = 0; y < 30; ++y)
                 for (int x = 0; x < 30; ++x)
                     t.At(x, y) = x > y ? 255 : 0;
             return t;
         }(),
         60, 60},
        {"texture reduced", MakeTexturedImage(60, 60, 3), 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto none = WithDetail(0);
        for (int detail : {12, 40}) {
            const auto with = WithDetail(detail);
            for (int mode : {kTrellisAdaptive, kTrellisCubic}) {
                TestImage plain = Resample(c.image, c.dw, c.dh, mode, &none);
                TestImage detailed = Resample(c.image, c.dw, c.dh, mode, &with);
                EXPECT_EQ(plain.pixels, detailed.pixels) << "detail " << detail << " mode " << mode;
            }
        }
    }
}

TEST(TrellisDetailTest, TextureGetsGrainScaledByTheAmount)
{
    // A softly textured area: small deviations, which the pyramid keeps.
    TestImage image(40, 40, 3);
    TestNoise noise(4);
    for (auto& p : image.pixels)
        p = Word(120 + noise.Byte() % 9, 80 + noise.Byte() % 9, 160 + noise.Byte() % 9);
    const auto none = WithDetail(0), some = WithDetail(4), more = WithDetail(40);
    TestImage plain = Resample(image, 160, 160, kTrellisAdaptive, &none);
    auto totalChange = [&](const TestImage& out) {
        long total = 0;
        for (std::size_t i = 0; i < out.pixels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                total += std::abs(Ch(out.pixels[i], c) - Ch(plain.pixels[i], c));
        return total;
    };
    long small = totalChange(Resample(image, 160, 160, kTrellisAdaptive, &some));
    long large = totalChange(Resample(image, 160, 160, kTrellisAdaptive, &more));
    // Small amounts mostly round the grain away (the sum is shifted down, so
    // a slightly negative one takes one level off); larger ones show it.
    EXPECT_GT(small, 0);
    EXPECT_GT(large, 2 * small);
}

TEST(TrellisDetailTest, WideSourceAtFourTimesStaysInsideThePyramid)
{
    // 6000 x 4 at 4x: position times level width passes 2^31 at the right.
    TestImage image = MakeTexturedImage(6000, 4, 3, 8);
    const auto grained = GrainedPreset();
    TestImage first = Resample(image, 24000, 16, kTrellisAdaptive, &grained);
    const auto none = WithDetail(0);
    TestImage plain = Resample(image, 24000, 16, kTrellisAdaptive, &none);
    // The grain is a modest change everywhere, including the far right.
    int largest = 0, changedRight = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24000; ++x) {
            for (int c = 0; c < 3; ++c) {
                int change = std::abs(Ch(first.At(x, y), c) - Ch(plain.At(x, y), c));
                largest = std::max(largest, change);
                changedRight += x >= 20000 && change != 0;
            }
        }
    }
    EXPECT_LE(largest, 64);
    EXPECT_GT(changedRight, 0);
}

TEST(TrellisDetailTest, SharedRowTablesGiveThePerPixelResult)
{
    // Rows reuse pair weights and detail positions across columns; the
    // per-pixel computation must give the very same bytes.
    TestImage image = MakeTexturedImage(45, 130, 3, 21);
    const auto grained = GrainedPreset();
    struct Size {
        int dw, dh;
    };
    for (Size size : {Size{180, 520}, Size{90, 260}, Size{101, 333}, Size{135, 390}}) {
        SCOPED_TRACE(::testing::Message() << size.dw << "x" << size.dh);
        TestImage results[2];
        for (int perPixel = 0; perPixel < 2; ++perPixel) {
            MemoryParams params(image, size.dw, size.dh);
            params.m_sensitivity = grained.m_sensitivity;
            params.m_edgeWeight = grained.m_edgeWeight;
            params.m_strength = grained.m_strength;
            params.m_detail = grained.m_detail;
            TrellisEngine engine(params);
            ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
            engine.m_allowWeightCache = perPixel == 0;
            engine.RunRows(kTrellisAdaptive);
            ASSERT_EQ(engine.m_error, 0);
            results[perPixel] = params.m_output;
        }
        EXPECT_EQ(results[0].pixels, results[1].pixels);
        // The grain really is there, so the comparison covers the noise.
        const auto none = WithDetail(0);
        EXPECT_NE(results[0].pixels, Resample(image, size.dw, size.dh, kTrellisAdaptive, &none).pixels);
    }
}

}  // namespace
