/*
 * Checks VexImage's pixel operations against hand-worked values or against a second path through
 * the code: resampling kernel weights, point sampling, per-pixel blending under modes,
 * transparency and source alpha, blits with clipping and conversion between pixel formats,
 * rectangles, lines, and scaled drawing by area averages and interpolation. Images are kept small,
 * in formats chosen by numeric PixelFormat ids, and filled pixel by pixel or from a seeded
 * generator, so each expected value can be traced by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "vex/drawscaled.h"
#include "vex/veximage.h"

namespace {

using vex::FloatRect;
using vex::IntRect;
using vex::PixelFormat;
using vex::VexImage;

// Fills every byte of each row up to GetBytesPerLine, so a fixed seed gives the same image on each
// run.
VexImage RandomImage(int width, int height, int id, unsigned seed)
{
    VexImage image(width, height, PixelFormat(id));
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.GetRow(y);
        for (int i = 0; i < image.GetBytesPerLine(); ++i)
            row[i] = static_cast<uint8_t>(rng());
    }
    return image;
}

void Fill(VexImage& image, uint32_t argb)
{
    image.DrawRect(0, 0, image.GetWidth(), image.GetHeight(), argb, vex::kDrawFilled);
}

// Nearest keeps +32768 but drops -32768 and 32769, so a distance of exactly half a pixel belongs
// to one side only.
TEST(ResampleWeightTest, KernelsAtKeyDistances)
{
    // Offsets are in 1/65536 of a pixel and weights in 1/16384, so linear at half a pixel gives
    // 8192; 10922 and 2730 are 16384 × 2/3 and × 1/6 rounded down, and Lagrange gives 9216, 16384
    // × 9/16, at half a pixel and the negative -1024 at one and a half.
    const struct {
        int flags, offset, weight;
    } cases[] = {
        {vex::kDrawKernelNearest, 0, 16384},
        {vex::kDrawKernelNearest, 32768, 16384},
        {vex::kDrawKernelNearest, -32768, 0},
        {vex::kDrawKernelNearest, 32769, 0},
        {vex::kDrawKernelLinear, 0, 16384},
        {vex::kDrawKernelLinear, 32768, 8192},
        {vex::kDrawKernelLinear, -32768, 8192},
        {vex::kDrawKernelLinear, 65536, 0},
        {vex::kDrawKernelLagrange, 0, 16384},
        {vex::kDrawKernelLagrange, 65536, 0},
        {vex::kDrawKernelLagrange, 32768, 9216},
        {vex::kDrawKernelLagrange, 98304, -1024},
        {vex::kDrawKernelBSpline, 0, 10922},
        {vex::kDrawKernelBSpline, 65536, 2730},
        {0xE0, 32768, 7850},
        {vex::kDrawKernelBSpline, 131072, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VexImage::ResampleWeight(c.offset, c.flags), c.weight)
            << "flags " << c.flags << " offset " << c.offset;
}

TEST(SampleTest, NearestAtExactlyHalfTakesTheNextPixel)
{
    VexImage image(3, 1, PixelFormat(22));
    image.SetPixel(0, 0, 0xFF000000);
    image.SetPixel(1, 0, 0xFFFFFFFF);
    image.SetPixel(2, 0, 0xFF000000);
    // 0x8000 is exactly half a pixel: nearest takes pixel 1 there and pixel 0 one unit below.
    EXPECT_EQ(image.SampleARGB(0x8000, 0, vex::kDrawKernelNearest), 0xFFFFFFFFu);
    EXPECT_EQ(image.SampleARGB(0x7FFF, 0, vex::kDrawKernelNearest), 0xFF000000u);
    // Linear halfway between black and white.
    EXPECT_EQ(image.SampleARGB(0x8000, 0, vex::kDrawKernelLinear), 0xFF7F7F7Fu);
    VexImage wide(2, 1, PixelFormat(27));
    wide.SetPixel64(0, 0, 0x1234'5678'9ABC'DEF0ull);
    EXPECT_EQ(wide.Sample64(0, 0, vex::kDrawKernelLinear), 0x1234'5678'9ABC'DEF0ull);
}

struct BlendCase {
    vex::DrawFlags flags;
    uint32_t source, under, expected;
};

TEST(BlendPixelTest, ModesTransparencyAndSourceAlpha)
{
    const uint32_t d = 0x80604020, s = 0x40302010;
    // With transparency 64 over mode 3's result 0x00483018 and d, red is (192 × 0x48 + 64 × 0x60)
    // / 256 = 0x4E and alpha (64 × 0x80) / 256 = 0x20; with source alpha 0x40 red is (65 × 0x30 +
    // 191 × 0x60) / 256 = 83.8, cut to 0x53, and source alpha 0 weighs 1/256, which leaves d.
    const BlendCase cases[] = {
        {0, s, d, s},
        {1, s, d, 0x00906030},
        {1, 0x00202020, 0x00F0F0F0, 0x00FFFFFF},
        {2, s, d, 0x00302010},
        {2, d, s, 0x00000000},
        {3, s, d, 0x00483018},
        {4, 0x00202020, 0x00F0F0F0, 0x00101010},
        {5, 0x00202020, 0x00101010, 0x00F0F0F0},
        {6, s, d, 0xC0706030},
        {7, s, d, 0x00200000},
        {8, s, d, 0xC0506030},
        {9, s, d, 0x00120802},
        {10, s, d, 0x40302010},
        {11, s, d, 0x80604020},
        {12, s, d, 0},
        {13, s, d, 0},
        {14, s, d, 0},
        {15, s, d, 0},
        // Transparency 64: the blended colour weighs 192/256, alpha included.
        {3 | vex::DrawTransparency(64), s, d, 0x204E341A},
        {vex::DrawTransparency(128), 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
        {vex::DrawTransparency(256), s, d, d},
        // Source alpha 0x40 weighs 65/256.
        {vex::kDrawSourceAlpha, s, d, 0x6F53371B},
        {vex::kDrawSourceAlpha, 0x00FFFFFF, d, d},
        // Opaque colour, no bits: written as it is, alpha included.
        {0, 0x12345678, d, 0x12345678},
    };
    for (const auto& c : cases) {
        VexImage image(1, 1, PixelFormat(22));
        image.SetPixel(0, 0, c.under);
        image.BlendPixelARGB(0, 0, c.source, c.flags);
        EXPECT_EQ(image.GetPixel(0, 0), c.expected) << std::hex << "flags 0x" << c.flags;
    }
}

TEST(BlendPixelTest, SixteenBitChannelsMixPerLane)
{
    VexImage image(1, 1, PixelFormat(27));
    image.SetPixel64(0, 0, 0);
    image.BlendPixel64(0, 0, 0xFFFF'FFFF'FFFF'FFFFull, vex::DrawTransparency(128));
    // 0xFFFF × 128 / 256 is 32767.5, cut to 0x7FFF in each of the four lanes.
    EXPECT_EQ(image.GetPixel64(0, 0), 0x7FFF'7FFF'7FFF'7FFFull);
}

TEST(BlitTest, TransparencyInA32BitCopyMatchesPerPixel)
{
    VexImage source(2, 1, PixelFormat(22)), destination(2, 1, PixelFormat(22));
    source.SetPixel(0, 0, 0xFFFFFFFF);
    source.SetPixel(1, 0, 0x80402010);
    destination.SetPixel(0, 0, 0x00000000);
    destination.SetPixel(1, 0, 0x10203040);
    // A copy of the destination, blended pixel by pixel with the same flags, is the reference for
    // the blit.
    VexImage perPixel(destination, true);
    source.Blit(destination, 0, 0, vex::DrawTransparency(128));
    for (int x = 0; x < 2; ++x)
        perPixel.BlendPixelARGB(x, 0, source.GetPixel(x, 0), vex::DrawTransparency(128));
    EXPECT_EQ(destination.GetPixel(0, 0), 0x7F7F7F7Fu);
    EXPECT_EQ(destination.GetPixel(1, 0), perPixel.GetPixel(1, 0));
}

TEST(BlitTest, ClipsAgainstBothImages)
{
    VexImage source(5, 1, PixelFormat(10)), destination(4, 1, PixelFormat(10));
    for (int x = 0; x < 5; ++x)
        source.SetPixel(x, 0, static_cast<uint32_t>(10 + x));
    Fill(destination, 0);
    // At x = -3 source columns 0 to 2 fall off the left; columns 3 and 4 land on 0 and 1, and
    // column 2 keeps the fill.
    source.BlitRect(IntRect(0, 0, 5, 1), destination, -3, 0, 0);
    EXPECT_EQ(destination.GetPixel(0, 0), 13u);
    EXPECT_EQ(destination.GetPixel(1, 0), 14u);
    EXPECT_EQ(destination.GetPixel(2, 0), 0u);
    // A source rectangle reaching past the source is cut, never read outside.
    Fill(destination, 0);
    source.BlitRect(IntRect(3, 0, 10, 5), destination, 0, 0, 0);
    EXPECT_EQ(destination.GetPixel(0, 0), 13u);
    EXPECT_EQ(destination.GetPixel(2, 0), 0u);
    // A rectangle from x = -2 is cut to source column 0, which keeps its offset and lands on
    // destination column 2.
    source.BlitRect(IntRect(-2, 0, 3, 1), destination, 0, 0, 0);
    EXPECT_EQ(destination.GetPixel(2, 0), 10u);
}

TEST(BlitTest, ConvertsBetweenLayouts)
{
    VexImage source(1, 1, PixelFormat(22)), rgb(1, 1, PixelFormat(19)), wide(1, 1, PixelFormat(27)),
        grey(1, 1, PixelFormat(9));
    source.SetPixel(0, 0, 0xFF0A141E);
    source.Blit(rgb, 0, 0, 0);
    // The three low bytes of the source come back in reverse order in format 19.
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x1E140Au);
    wide.SetPixel64(0, 0, 0xFFFF'FFFF'FFFF'FFFFull);
    wide.Blit(grey, 0, 0, 0);
    EXPECT_EQ(grey.GetPixel(0, 0), 15u);
    wide.Blit(source, 0, 0, 0);
    EXPECT_EQ(source.GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(DrawRectTest, OutlinesDrawEachPixelOnce)
{
    for (int size : {1, 2, 3, 5}) {
        VexImage image(7, 7, PixelFormat(22));
        Fill(image, 0);
        // Add-saturate with 0x00010101 would leave 0x00020202 on a pixel drawn twice, so the check
        // finds overlaps at the corners.
        image.DrawRect(1, 1, size, size, 0x00010101, vex::kBlendAddSaturate);
        int drawn = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint32_t p = image.GetPixel(x, y);
                EXPECT_TRUE(p == 0 || p == 0x00010101) << size << " at " << x << "," << y;
                drawn += p != 0;
            }
        // An outline of size n has 4n - 4 pixels, 8 for n = 3; size 1 is the single pixel.
        EXPECT_EQ(drawn, size == 1 ? 1 : 4 * size - 4) << size;
    }
}

TEST(DrawRectTest, FillsAreClipped)
{
    for (int id : {7, 10, 19, 22, 24, 27}) {
        VexImage image(6, 4, PixelFormat(id));
        Fill(image, 0xFF000000);
        // Covers x -2 to 2 and y 2 to 11, so in the 6×4 image only columns 0 to 2 of rows 2 and 3
        // turn white.
        image.DrawRect(-2, 2, 5, 10, 0xFFFFFFFF, vex::kDrawFilled);
        EXPECT_EQ(image.GetPixelARGB(2, 3) & 0xFFFFFF, 0xFFFFFFu) << id;
        EXPECT_EQ(image.GetPixelARGB(3, 3) & 0xFFFFFF, 0u) << id;
        EXPECT_EQ(image.GetPixelARGB(0, 1) & 0xFFFFFF, 0u) << id;
    }
}

TEST(DrawLineTest, BresenhamBothDirections)
{
    VexImage image(5, 5, PixelFormat(10));
    Fill(image, 0xFF000000);
    // From (4,2) to (0,0): four steps across and two down give five pixels, both ends included,
    // through (2,1).
    image.DrawLine(4, 2, 0, 0, 0xFFFFFFFF, 0);
    int drawn = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            drawn += image.GetPixel(x, y) != 0;
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(image.GetPixel(0, 0), 255u);
    EXPECT_EQ(image.GetPixel(4, 2), 255u);
    EXPECT_EQ(image.GetPixel(2, 1), 255u);
    image.DrawLine(-10, 4, 20, 4, 0xFFFFFFFF, 0);  // clipped, no wrap
    EXPECT_EQ(image.GetPixel(0, 4), 255u);
}

TEST(DrawScaledTest, PowerOfTwoBoxesEqualTheGeneralAverage)
{
    const VexImage source = RandomImage(64, 48, 22, 1);
    // {width, height}: halves, quarters and mixed factors.
    const std::pair<int, int> sizes[] = {{32, 24}, {16, 12}, {8, 6}, {32, 12}, {64, 24}, {8, 48}};
    for (auto [w, h] : sizes) {
        VexImage fast(w, h, PixelFormat(22));
        VexImage general(w, h, PixelFormat(21));  // another format: the general path
        source.DrawAllScaled(fast, 0, 0, w, h, 0);
        source.DrawAllScaled(general, 0, 0, w, h, 0);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(fast.GetRow(y), general.GetRow(y), static_cast<size_t>(w) * 4))
                << w << "x" << h;
    }
}

TEST(DrawScaledTest, ReducesByAreaAverages)
{
    VexImage source(100, 100, PixelFormat(10));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            source.SetPixel(x, y, static_cast<uint32_t>(x));
    VexImage destination(30, 30, PixelFormat(10));
    source.DrawAllScaled(destination, 0, 0, 30, 30, 0);
    for (int i = 0; i < 30; ++i) {
        // The average of columns i x 10/3 .. (i + 1) x 10/3.
        const double centre = (i + 0.5) * 100.0 / 30.0 - 0.5;
        // Column values equal x, so each average is the centre of its span: for i = 0 the span is
        // 0 to 3.33 and the centre 1.17; one unit of rounding is allowed.
        EXPECT_NEAR(destination.GetPixel(i, 17), centre, 1.0) << i;
    }
    // An area on a whole row, one row high, averages that row only.
    VexImage rows(3, 3, PixelFormat(10));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rows.SetPixel(x, y, static_cast<uint32_t>(y * 100 + x * 3));
    // Area units are 1/1024 of a pixel here: x 0, y one row down, three columns wide, one row
    // high, so row 1's 100, 103 and 106 average to 103.
    EXPECT_EQ(rows.AverageArea(0, 1024, 3 * 1024, 1024) & 0xFF, 103u);
    EXPECT_EQ(rows.AverageArea(0, 1024, 0, 1024), 0u);
}

TEST(DrawScaledTest, EqualSizeCopies)
{
    const VexImage source = RandomImage(10, 10, 22, 3);
    VexImage destination(10, 10, PixelFormat(22));
    // 2.000001 is treated as column 2, so an equal-size rectangle copies pixels: destination (5,4)
    // is 4 right and 3 down from (1,1), which is source (6,6).
    source.DrawScaled(FloatRect(2.000001f, 3.0f, 5.0f, 4.0f), destination, 1, 1, 5, 4, 0);
    EXPECT_EQ(destination.GetPixel(1, 1), source.GetPixel(2, 3));
    EXPECT_EQ(destination.GetPixel(5, 4), source.GetPixel(6, 6));
}

TEST(DrawInterpolatedTest, NearestStepsWithoutHalfPixelOffset)
{
    VexImage source(2, 1, PixelFormat(10));
    source.SetPixel(0, 0, 10);
    source.SetPixel(1, 0, 20);
    VexImage destination(4, 1, PixelFormat(10));
    source.DrawAllScaled(destination, 0, 0, 4, 1, 0);
    // Enlarging needs both directions; 4 x 1 from 2 x 1 is not, so go direct.
    source.DrawInterpolated(FloatRect(0, 0, 2, 1), destination, 0, 0, 4, 1, 0);
    // Destination column x takes source column x × 2 / 4 rounded down, with no half-pixel shift:
    // 10, 10, 20, 20.
    const uint32_t expected[] = {10, 10, 20, 20};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(destination.GetPixel(x, 0), expected[x]) << x;
}

TEST(DrawInterpolatedTest, FarPositionsAndReadsPastTheEdge)
{
    // Positions beyond 32768 pixels need 64-bit 16.16 values.
    VexImage source(40001, 1, PixelFormat(10));
    for (int x = 0; x < 40001; ++x)
        source.SetPixel(x, 0, static_cast<uint32_t>(x & 0xFF));
    VexImage destination(4, 2, PixelFormat(10));
    // Width 2 on 4 destination columns puts two columns on each source pixel; x = 40000 in 16.16
    // is 2,621,440,000, beyond a signed 32-bit value.
    source.DrawScaled(FloatRect(39999, 0, 2, 1), destination, 0, 0, 4, 2, 0);
    const uint32_t expected[] = {39999 & 0xFF, 39999 & 0xFF, 40000 & 0xFF, 40000 & 0xFF};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(destination.GetPixel(x, 1), expected[x]) << x;
    // A source rectangle past the right edge reads the last column.
    source.DrawScaled(FloatRect(40000, 0, 2, 1), destination, 0, 0, 4, 2, 0);
    // The rectangle reaches column 40001, which does not exist, so the last column, 40000, fills
    // in.
    EXPECT_EQ(destination.GetPixel(3, 0), 40000u & 0xFF);
    // With a kernel, through the sampler.
    source.DrawScaled(FloatRect(40000, 0, 2, 1), destination, 0, 0, 4, 2, vex::kDrawKernelLinear);
    EXPECT_EQ(destination.GetPixel(3, 0), 40000u & 0xFF);
}

}  // namespace

namespace {

TEST(BlitTest, LayoutsThatDifferOnlyByAlpha)
{
    // 32-bit RGB with a zero padding byte into 32-bit ARGB: opaque, not transparent.
    VexImage rgb(2, 1, PixelFormat(21)), argb(2, 1, PixelFormat(22));
    rgb.SetPixel(0, 0, 0x00123456);
    rgb.SetPixel(1, 0, 0x00ABCDEF);
    rgb.Blit(argb, 0, 0, 0);
    EXPECT_EQ(argb.GetPixel(0, 0), 0xFF123456u);
    EXPECT_EQ(argb.GetPixel(1, 0), 0xFFABCDEFu);
    Fill(argb, 0);
    rgb.DrawScaled(FloatRect(0, 0, 1, 1), argb, 0, 0, 2, 2, 0);  // nearest enlargement
    EXPECT_EQ(argb.GetPixel(1, 0), 0xFF123456u);
    // 8-bit grey with alpha is converted into 16-bit grey, not copied as bytes.
    VexImage greyAlpha(1, 1, PixelFormat(12)), grey16(1, 1, PixelFormat(11));
    greyAlpha.SetPixel(0, 0, 0xFF80);
    greyAlpha.Blit(grey16, 0, 0, 0);
    // The low byte 0x80 appears in both bytes of the result; the 0xFF part does not carry over.
    EXPECT_EQ(grey16.GetPixel(0, 0), 0x8080u);
}

}  // namespace
