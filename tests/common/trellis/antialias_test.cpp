// The anti-aliasing pass of the Trellis engine: staircase templates.
#include <gtest/gtest.h>

#include <functional>

#include "common/trellis/trellisengine.h"
#include "trellis_testing.h"

using namespace trellis_testing;

namespace {

// An engine over `image` with its first window loaded from image row 0 on,
// the way the row loop would load it, so map (x + 32, y + 32) is image (x, y).
struct LoadedWindow {
    MemoryParams params;
    TrellisEngine engine;

    LoadedWindow(const TestImage& image, const TrellisParams& settings)
        : params(image, image.width, image.height), engine(params)
    {
        params.m_bAntiAliasing = settings.m_bAntiAliasing;
        params.m_sensitivity = settings.m_sensitivity;
        params.m_edgeWeight = settings.m_edgeWeight;
        params.m_strength = settings.m_strength;
        params.m_detail = settings.m_detail;
        EXPECT_TRUE(engine.Setup(kTrellisAdaptive));
        engine.m_originX = -TrellisEngine::kMargin;
        engine.m_windowY0 = -TrellisEngine::kMargin;
        params.SetSourceWindow(engine.m_originX, engine.m_windowY0, engine.m_width, image.height + 64);
        engine.AdvanceWindow(-32, 32, kWindowEdge | kWindowEnvelopes | kWindowTemplate | kWindowPyramid);
        EXPECT_EQ(engine.m_error, 0);
    }

    std::uint32_t TemplateAt(int x, int y) { return engine.MapRow(engine.m_template, y + 32)[x + 32]; }
    std::uint32_t EdgeAt(int x, int y) { return engine.MapRow(engine.m_edge, y + 32)[x + 32]; }
};

TestImage Shape(int width, int height, const std::function<bool(int, int)>& bright, int dark = 0,
                int light = 255)
{
    TestImage image(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = static_cast<std::uint32_t>(bright(x, y) ? light : dark);
    return image;
}

TEST(TrellisAntiAliasTest, TwoPixelStaircaseIsSmoothedAtTheEndOfEachRun)
{
    // The bright area's border drops by one row every two pixels.
    TestImage image = Shape(48, 48, [](int x, int y) { return y >= x / 2 + 12; });
    LoadedWindow window(image, TextPreset());
    for (int m = 2; m < 14; ++m) {
        SCOPED_TRACE(m);
        // (166 x 0 + 172 x 255 + 172 x 255) / 512
        EXPECT_EQ(window.TemplateAt(2 * m + 1, 12 + m), 171u);
        EXPECT_EQ(window.EdgeAt(2 * m + 1, 12 + m) & 255, 255u);
    }
}

TEST(TrellisAntiAliasTest, StraightBordersAndFlatAreasKeepTheirValues)
{
    const std::function<bool(int, int)> shapes[] = {
        [](int, int y) { return y >= 20; },
        [](int x, int) { return x >= 17; },
        [](int x, int y) { return x >= 10 && x < 30 && y >= 8 && y < 25; },
        [](int, int) { return false; },
    };
    for (const auto& bright : shapes) {
        TestImage image = Shape(40, 40, bright, 30, 220);
        LoadedWindow window(image, TextPreset());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(window.TemplateAt(x, y), image.At(x, y)) << x << ", " << y;
    }
}

TEST(TrellisAntiAliasTest, WeakEdgesAreNotTested)
{
    // A staircase with a contrast of 4 stays below the edge threshold of 17.
    TestImage image = Shape(
        48, 48, [](int x, int y) { return y >= x / 2 + 12; }, 100, 104);
    LoadedWindow window(image, TextPreset());
    for (int m = 2; m < 14; ++m) {
        ASSERT_LT(window.EdgeAt(2 * m + 1, 12 + m) & 255, 17u);
        EXPECT_EQ(window.TemplateAt(2 * m + 1, 12 + m), 104u);
    }
}

TEST(TrellisAntiAliasTest, TemplatesNeverReachPastTheEndsOfTheMaps)
{
    // Two-pixel staircases in both directions drawn straight into the whole
    // window, margins included, and every pixel of every row marked as a
    // strong edge, so that templates are tried right up to the map's ends.
    // None fits there: the first and last rows and columns keep their
    // values, while the staircases inside are smoothed. A template laid
    // partly outside the map would read before or after it, which the
    // address sanitizer reports.
    LoadedWindow window(Flat(40, 40, 1, 0), TextPreset());
    TrellisEngine& e = window.engine;
    const int width = e.m_width, rows = e.m_windowRows;
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* row = e.MapRow(e.m_rows, y);
        std::uint32_t* edge = e.MapRow(e.m_edge, y);
        for (int x = 0; x < width; ++x) {
            const bool bright = x < width / 2 ? y >= (x + 1) / 2 + 4 : x >= (y + 1) / 2 + width / 2 + 4;
            row[x] = bright ? 255u : 0u;
            edge[x] = 0xffffffffu;
        }
    }
    int smoothed = 0;
    for (int y = 0; y < rows; ++y) {
        ASSERT_TRUE(e.EdgeTemplatePass(y, y + 1));
        const std::uint32_t* source = e.MapRow(e.m_rows, y);
        const std::uint32_t* smooth = e.MapRow(e.m_template, y);
        EXPECT_EQ(smooth[0], source[0]) << "row " << y;
        EXPECT_EQ(smooth[width - 1], source[width - 1]) << "row " << y;
        for (int x = 0; x < width; ++x) {
            if (y == 0 || y == rows - 1) {
                EXPECT_EQ(smooth[x], source[x]) << x << ", " << y;
            }
            smoothed += smooth[x] != source[x];
        }
    }
    EXPECT_GT(smoothed, 0);
}

// The eight orientations of a square image.
TestImage Orient(const TestImage& image, int orientation)
{
    TestImage out = image;
    if (orientation & 1)
        out = MirrorX(out);
    if (orientation & 2)
        out = MirrorY(out);
    if (orientation & 4)
        out = Transpose(out);
    return out;
}

TEST(TrellisAntiAliasTest, ResultTurnsAndMirrorsWithTheInput)
{
    // Staircases of different run lengths and contrasts, with no two
    // templates tying for a pixel.
    TestImage image(40, 40, 3);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            int a = y >= x / 3 + 4 ? 230 : 20;
            int b = x >= y / 5 + 22 ? 200 : 40;
            int c = (x + 2 * y) / 4 % 2 ? 180 : 60;
            image.At(x, y) = Word(a, b, (a + c) / 2);
        }
    }
    const auto text = TextPreset();
    TestImage reference = Resample(image, 80, 80, kTrellisAdaptive, &text);
    for (int orientation = 1; orientation < 8; ++orientation) {
        SCOPED_TRACE(orientation);
        TestImage turned = Resample(Orient(image, orientation), 80, 80, kTrellisAdaptive, &text);
        TestImage expected = Orient(reference, orientation);
        int differences = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                differences += turned.At(x, y) != expected.At(x, y);
        EXPECT_EQ(differences, 0);
    }
    // The pass changed something, or the comparison shows nothing.
    EXPECT_NE(reference.pixels, Resample(image, 80, 80, kTrellisAdaptive).pixels);
}

// The edge settings of the anti-aliasing preset, with the pass off.
const TrellisParams& GenericWithoutDetail()
{
    static const PresetSettings settings(0.0f, 1.0f, 1.0f, 0, false);
    return settings;
}

// A near-vertical staircase that repeats after `run` rows one pixel to the
// right. The source is wide enough that the window holds only 80 rows and
// moves 16 rows at a time, so every kind of window position is crossed.
TestImage LongVerticalStaircase(int run)
{
    return Shape(
        820, 150, [run](int x, int y) { return x >= 400 + y / run; }, 10, 240);
}

TEST(TrellisAntiAliasTest, EveryRowOfAVerticalStaircaseIsSmoothedTheSame)
{
    const auto text = TextPreset();
    for (int run : {4, 5, 7}) {
        SCOPED_TRACE(run);
        TestImage image = LongVerticalStaircase(run);
        MemoryParams params(image, image.width, image.height);
        params.m_bAntiAliasing = true;
        params.m_sensitivity = text.m_sensitivity;
        params.m_edgeWeight = text.m_edgeWeight;
        params.m_strength = text.m_strength;
        TrellisEngine probe(params);
        ASSERT_TRUE(probe.Setup(kTrellisAdaptive));
        ASSERT_EQ(probe.m_windowRows, 80);
        ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
        const TestImage& out = params.m_output;
        // Shifting by one staircase period (run rows down, one column right)
        // gives the same picture away from the top and bottom borders.
        int brokenRows = 0;
        for (int y = 10; y + run < 140; ++y) {
            bool same = true;
            for (int x = 380; x < 440; ++x)
                same = same && out.At(x, y) == out.At(x + 1, y + run);
            brokenRows += !same;
        }
        EXPECT_EQ(brokenRows, 0);
        // And the pass really acts all along the staircase: every period has
        // rows that differ from a run without anti-aliasing.
        TestImage plain =
            Resample(image, image.width, image.height, kTrellisAdaptive, &GenericWithoutDetail());
        for (int y = 10; y + run < 140; y += run) {
            int differing = 0;
            for (int row = y; row < y + run; ++row)
                for (int x = 380; x < 440; ++x)
                    differing += out.At(x, row) != plain.At(x, row);
            EXPECT_GT(differing, 0) << "rows " << y << " to " << y + run - 1;
        }
    }
}

TEST(TrellisAntiAliasTest, ResumedRunMatchesAnUnbrokenOne)
{
    const auto text = TextPreset();
    TestImage image = LongVerticalStaircase(5);
    TestImage whole = Resample(image, 820, 150, kTrellisAdaptive, &text);
    for (int start : {7, 23, 58}) {
        SCOPED_TRACE(start);
        MemoryParams params(image, 820, 150);
        params.m_bAntiAliasing = true;
        params.m_sensitivity = text.m_sensitivity;
        params.m_edgeWeight = text.m_edgeWeight;
        params.m_strength = text.m_strength;
        params.m_row = start;
        ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
        int differences = 0;
        for (int y = start; y < 150; ++y)
            for (int x = 0; x < 820; ++x)
                differences += params.m_output.At(x, y) != whole.At(x, y);
        EXPECT_EQ(differences, 0);
    }
}

}  // namespace
