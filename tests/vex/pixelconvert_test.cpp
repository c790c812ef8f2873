/*
 * Checks how pixels change format, one value at a time through ConvertARGBToPacked,
 * ConvertPackedToARGB and ConvertPixelValue, and a row at a time through ConvertPixels and
 * ConvertPixelRow. ConvertPixels takes the source format and data, the destination and its format,
 * a flag, a pixel count and a last flag; when that flag is false, pairs that need the
 * pixel-by-pixel fallback are refused and nothing is written. Some pairs go through a cached
 * Little CMS transform whose rebuilds LcmsTransformBuildCount counts. The CMYK row loops are
 * compared byte for byte with detail::ConvertPixelByPixel. Threads that keep replacing the cached
 * transform must give the same bytes as a serial run.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "vex/pixelconvert.h"
#include "vex/pixelconvertrows.h"
#include "vex/vexthread.h"

namespace {

using vex::ConvertPixels;
using vex::PixelFormat;

// Seeded so the same seed always gives the same bytes, which lets the serial and threaded runs
// below be compared; each byte is the low byte of one draw.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// The two grey depths differ by more than a repeated byte (63 × 257 is 16191, not 21420), so the
// 16-bit grey is worked out at its own precision and not widened from the 8-bit one.
TEST(PixelValues, GreyOfPureBlue)
{
    EXPECT_EQ(vex::ConvertARGBToPacked(0xFF0000FF, PixelFormat(10)), 63u);
    EXPECT_EQ(vex::ConvertARGBToPacked(0xFF0000FF, PixelFormat(11)), 21420u);
}

TEST(PixelValues, PackedToARGB)
{
    const struct {
        int id;
        uint32_t packed, argb;
    } cases[] = {
        {7, 1, 0xFFFFFFFF},           {8, 2, 0xFFAAAAAA},           {9, 15, 0xFFFFFFFF},
        {11, 0xAB12, 0xFFABABAB},     {12, 0x8040, 0x80404040},     {13, 0x7F00AB00, 0x7FABABAB},
        {15, 0x8F0F, 0x88FF00FF},     {17, 0x7C00, 0x00FF0000},     {18, 0x07E0, 0xFF00FF00},
        {18, 0xFFFF, 0xFFFFFFFF},     {19, 0x1E140A, 0xFF0A141E},   {21, 0x00123456, 0xFF123456},
        {23, 0x00000000, 0xFFFFFFFF}, {23, 0xFF000000, 0xFF000000},
    };
    // The id goes into the message because one format appears in several rows.
    for (const auto& c : cases)
        EXPECT_EQ(vex::ConvertPackedToARGB(c.packed, PixelFormat(c.id)), c.argb) << "id " << c.id;
}

TEST(PixelValues, PackedRoundTripsThroughARGB)
{
    // Formats whose every value survives the trip (no palettes, CMYK or sub-byte grey).
    for (int id : {12, 15, 17, 19, 20, 22}) {
        const PixelFormat f(id);
        // Formats below 24 bits are tried on every value (for example 65536 for 16 bits); wider
        // ones get 4096 random values from a generator seeded by the id.
        const uint32_t limit = f.GetBitsPerPixel() >= 24 ? 4096 : (1u << f.GetBitsPerPixel());
        std::mt19937 rng(id);
        for (uint32_t i = 0; i < limit; ++i) {
            uint32_t v = f.GetBitsPerPixel() >= 24 ? static_cast<uint32_t>(rng()) : i;
            // A 24-bit value must not carry bits above its three bytes, or the masked result could
            // not equal it.
            if (f.GetBitsPerPixel() == 24)
                v &= 0xFFFFFF;
            if (id == 17)
                v = (v & 0x8000) ? (v | 0x8000) : v;
            // Only the pixel's own bits count (24-bit values may carry the alpha byte above them).
            const uint32_t mask = f.GetBitsPerPixel() == 32 ? 0xFFFFFFFF : (1u << f.GetBitsPerPixel()) - 1;
            EXPECT_EQ(vex::ConvertARGBToPacked(vex::ConvertPackedToARGB(v, f), f) & mask, v)
                << "id " << id << " value " << v;
        }
    }
}

TEST(PixelValues, ValuesThroughSixteenBitChannels)
{
    // The cases show the layout of the 64-bit format: alpha in the top 16 bits, then R, G and B
    // words; 565 green 0x07E0 lands as 0xFFFF in the green word, with alpha opaque.
    const PixelFormat p27(27);
    // The largest 565 green becomes full scale.
    EXPECT_EQ(vex::ConvertPixelValue(0x07E0, PixelFormat(18), p27), 0xFFFF0000FFFF0000ull);
    // 4-bit grey of white is 15.
    EXPECT_EQ(vex::ConvertPixelValue(0xFFFFFFFFFFFFFFFFull, p27, PixelFormat(9)), 15u);
    // Grey encodings: 16-bit grey, 8-bit grey with alpha, 16-bit grey with alpha.
    const uint64_t grey = 0x8000'1234'1234'1234ull;  // A 0x8000, R = G = B = 0x1234
    // From that one grey: the 16-bit grey keeps 0x1234, the 8-bit grey with alpha packs the high
    // bytes 0x80 and 0x12, and the 16-bit grey with alpha puts 0x8000 above 0x1234.
    EXPECT_EQ(vex::ConvertPixelValue(grey, p27, PixelFormat(11)), 0x1234u);
    EXPECT_EQ(vex::ConvertPixelValue(grey, p27, PixelFormat(12)), 0x8012u);
    EXPECT_EQ(vex::ConvertPixelValue(grey, p27, PixelFormat(13)), 0x80001234u);
    // 24 <-> 25 swap the words.
    EXPECT_EQ(vex::ConvertPixelValue(0x0003'0002'0001ull, PixelFormat(24), PixelFormat(25)),
              0x0001'0002'0003ull);
    // Sixteen-bit values that round-trip.
    std::mt19937_64 rng(7);
    // Going through format 24 and then 25 must give back the low 48 bits of any value, and format
    // 13 must keep its top 16 bits as alpha.
    for (int i = 0; i < 1000; ++i) {
        const uint64_t v = rng();
        EXPECT_EQ(vex::ConvertPixelValue(vex::ConvertPixelValue(v, p27, PixelFormat(24)), PixelFormat(24),
                                         PixelFormat(25)),
                  v & 0xFFFF'FFFF'FFFFull);
        EXPECT_EQ(vex::ConvertPixelValue(v, p27, PixelFormat(13)) >> 16, v >> 48);
    }
}

// {8-bit id, 16-bit id} of one colour model each.
constexpr std::pair<int, int> kDepthPairs[] = {{20, 25}, {19, 24}, {22, 27}, {10, 11}, {12, 13}, {23, 28}};

TEST(ConvertPixelsTest, EightToSixteenBitsRoundTrip)
{
    // An odd count of 37 pixels keeps the rows from lining up with any power-of-two block size.
    for (auto [narrowId, wideId] : kDepthPairs) {
        const PixelFormat narrow(narrowId), wide(wideId);
        const int count = 37;
        const auto src = RandomBytes(static_cast<size_t>(count * narrow.GetBytesPerPixel()), narrowId);
        std::vector<uint8_t> mid(static_cast<size_t>(count * wide.GetBytesPerPixel()));
        std::vector<uint8_t> back(src.size());
        ASSERT_TRUE(ConvertPixels(narrow, src.data(), mid.data(), wide, false, count, true));
        ASSERT_TRUE(ConvertPixels(wide, mid.data(), back.data(), narrow, false, count, true));
        EXPECT_EQ(back, src) << narrowId << " <-> " << wideId;
        // Widening repeats the byte.
        uint16_t first;
        std::memcpy(&first, mid.data(), 2);
        // For example a first byte of 0xAB widens to 0xABAB, which is 0xAB × 257.
        EXPECT_EQ(first, src[0] * 257) << narrowId;
    }
}

// Widened samples have two equal bytes; these do not, so keeping the low byte
// instead of the high one shows.
TEST(ConvertPixelsTest, SixteenToEightBitsKeepsTheHighByte)
{
    const uint16_t samples[] = {0x12AB, 0xFF00, 0x00FF};
    for (auto [narrowId, wideId] : kDepthPairs) {
        const PixelFormat narrow(narrowId), wide(wideId);
        const int count = 5;
        // The count of 16-bit samples: five pixels times the bytes of one wide pixel, halved.
        const size_t sampleCount = static_cast<size_t>(count * wide.GetBytesPerPixel() / 2);
        std::vector<uint16_t> src(sampleCount);
        std::vector<uint8_t> expected(sampleCount);
        for (size_t i = 0; i < sampleCount; ++i) {
            src[i] = samples[i % 3];
            // Only the high byte of each sample is expected, so 0x12AB gives 0x12 and 0x00FF gives
            // 0.
            expected[i] = static_cast<uint8_t>(src[i] >> 8);
        }
        std::vector<uint8_t> dst(expected.size());
        ASSERT_TRUE(ConvertPixels(wide, src.data(), dst.data(), narrow, false, count, true));
        EXPECT_EQ(dst, expected) << wideId << " -> " << narrowId;
    }
}

// Each row turns grey and alpha into four bytes, grey repeated three times and alpha last, as the
// expected arrays show.
TEST(ConvertPixelsTest, GreyWithAlphaToARGB)
{
    const struct {
        int id;
        std::vector<uint8_t> src, expected;
    } cases[] = {
        {12, {10, 200, 90, 0}, {10, 10, 10, 200, 90, 90, 90, 0}},
        // Grey 0x12AB, alpha 0x34CD: the high bytes of both words are kept.
        {13, {0xAB, 0x12, 0xCD, 0x34}, {0x12, 0x12, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        const PixelFormat greyAlpha(c.id);
        const int count = static_cast<int>(c.src.size()) / greyAlpha.GetBytesPerPixel();
        std::vector<uint8_t> dst(c.expected.size());
        ASSERT_TRUE(ConvertPixels(greyAlpha, c.src.data(), dst.data(), PixelFormat(22), false, count, true));
        EXPECT_EQ(dst, c.expected) << "id " << c.id;
    }
}

// Clearing the cache first makes the count start from a known state. Two calls with the same pair
// build one transform, and the reversed pair builds a second; the expected bytes show the colour
// order swapped.
TEST(ConvertPixelsTest, ThroughLittleCmsBuildsOneTransformPerPair)
{
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    uint8_t bgr[6] = {};
    uint8_t back[6] = {};
    vex::FreeCachedLcmsTransform();
    const uint64_t before = vex::LcmsTransformBuildCount();
    ASSERT_TRUE(ConvertPixels(PixelFormat(19), rgb, bgr, PixelFormat(20), false, 2, true));
    ASSERT_TRUE(ConvertPixels(PixelFormat(19), rgb, bgr, PixelFormat(20), false, 2, true));
    EXPECT_EQ(vex::LcmsTransformBuildCount(), before + 1);
    const uint8_t expected[] = {30, 20, 10, 60, 50, 40};
    EXPECT_EQ(0, std::memcmp(bgr, expected, 6));
    ASSERT_TRUE(ConvertPixels(PixelFormat(20), bgr, back, PixelFormat(19), false, 2, true));
    EXPECT_EQ(vex::LcmsTransformBuildCount(), before + 2);
    EXPECT_EQ(0, std::memcmp(back, rgb, 6));
}

// The destination starts at 1 in every byte so a kept old alpha would show; the conversion writes
// 255.
TEST(ConvertPixelsTest, NewAlphaFromLittleCmsIsOpaque)
{
    const uint8_t rgb[] = {10, 20, 30};
    uint8_t bgra[4] = {1, 1, 1, 1};
    ASSERT_TRUE(ConvertPixels(PixelFormat(19), rgb, bgra, PixelFormat(22), false, 1, true));
    const uint8_t expected[] = {30, 20, 10, 255};
    EXPECT_EQ(0, std::memcmp(bgra, expected, 4));
}

// For each 3-byte little-endian sample the expected word is its two upper bytes (00 34 12 gives
// 0x1234), with the extra channel coming out as the fourth value.
TEST(ConvertPixelsTest, WideSamplesAreUnpackedWithTheirExtraChannel)
{
    // RGB with one extra channel, 3 bytes per sample; one pixel.
    const uint32_t word = 0x4001B | (1u << 7);
    const uint8_t src[] = {0x00, 0x34, 0x12, 0x00, 0x78, 0x56, 0x00, 0xBC, 0x9A, 0x00, 0xF0, 0xDE};
    uint16_t dst[4] = {};
    ASSERT_TRUE(ConvertPixels(PixelFormat::FromLcmsType(word), src, dst, PixelFormat::FromLcmsType(0x4009A),
                              false, 1, true));
    EXPECT_EQ(dst[0], 0x1234);
    EXPECT_EQ(dst[1], 0x5678);
    EXPECT_EQ(dst[2], 0x9ABC);
    EXPECT_EQ(dst[3], 0xDEF0);
    // 4-byte grey samples into the built-in 16-bit grey.
    const uint8_t grey[] = {0xFF, 0xFF, 0xCD, 0xAB};
    uint16_t out = 0;
    ASSERT_TRUE(
        ConvertPixels(PixelFormat::FromLcmsType(0x3000C), grey, &out, PixelFormat(11), false, 1, true));
    EXPECT_EQ(out, 0xABCD);
}

TEST(ConvertPixelsTest, WordOnlyFormatReachesBuiltInLayouts)
{
    // 16-bit R, G, B described by a word only, into 32-bit B, G, R, A and 565.
    const uint16_t src[] = {0xFFFF, 0x8000, 0x0000};
    uint8_t bgra[4] = {};
    ASSERT_TRUE(
        ConvertPixels(PixelFormat::FromLcmsType(0x4001A), src, bgra, PixelFormat(22), false, 1, true));
    // 0xFFFF becomes 0xFF and 0x8000 becomes 0x80; the bytes are in B, G, R, A order with alpha
    // opaque.
    const uint8_t expected[] = {0x00, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(bgra, expected, 4));
    uint16_t rgb565 = 0;
    ASSERT_TRUE(
        ConvertPixels(PixelFormat::FromLcmsType(0x4001A), src, &rgb565, PixelFormat(18), false, 1, true));
    // Full red fills the five red bits (0xF800), green 0x8000 becomes 0x20 of its six bits, and
    // blue stays zero.
    EXPECT_EQ(rgb565, 0xF800 | (0x20 << 5));
}

TEST(ConvertPixelsTest, LabToRgbUsesProfiles)
{
    // Lab 8-bit: L = 100 (255), a = b = 0 (128) is white; L = 0 is black.
    const uint8_t lab[] = {255, 128, 128, 0, 128, 128};
    uint8_t rgb[6] = {};
    ASSERT_TRUE(ConvertPixels(PixelFormat::FromLcmsType(0xA0019), lab, rgb, PixelFormat(19), false, 2, true));
    // Only closeness to white is checked, and of black only the first channel, since the profile
    // result need not be exact.
    EXPECT_GE(rgb[0], 250);
    EXPECT_GE(rgb[1], 250);
    EXPECT_GE(rgb[2], 250);
    EXPECT_LE(rgb[3], 5);
}

// Each call must fail before writing, so the destination keeps its 9s across all three calls.
TEST(ConvertPixelsTest, InvalidFormatsWriteNothing)
{
    const uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ConvertPixels(PixelFormat(0), src, dst, PixelFormat(22), false, 1, true));
    EXPECT_FALSE(ConvertPixels(PixelFormat(22), src, dst, PixelFormat(29), false, 1, true));
    EXPECT_FALSE(
        ConvertPixels(PixelFormat(22), src, dst, PixelFormat::FromLcmsType(0x4001B), false, 1, true));
    const uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(0, std::memcmp(dst, untouched, 4));
}

TEST(ConvertPixelsTest, FallbackConvertsPixelByPixel)
{
    const uint16_t src[] = {0x07E0, 0xF800};  // 565 green, red
    uint8_t dst[8] = {};
    // The same pair fails when the fallback is refused and succeeds when allowed.
    EXPECT_FALSE(ConvertPixels(PixelFormat(18), src, dst, PixelFormat(22), false, 2, false));
    ASSERT_TRUE(ConvertPixels(PixelFormat(18), src, dst, PixelFormat(22), false, 2, true));
    uint32_t px[2];
    std::memcpy(px, dst, 8);
    // Read as host-order 32-bit words: 565 green gives 0xFF00FF00 and 565 red gives 0xFFFF0000,
    // both opaque.
    EXPECT_EQ(px[0], 0xFF00FF00u);
    EXPECT_EQ(px[1], 0xFFFF0000u);
    // The padding byte of 32-bit RGB does not become alpha.
    const uint32_t padded = 0x00123456;
    uint32_t opaque = 0;
    ASSERT_TRUE(ConvertPixels(PixelFormat(21), &padded, &opaque, PixelFormat(22), false, 1, true));
    // The zero padding byte becomes 0xFF, not a transparent alpha.
    EXPECT_EQ(opaque, 0xFF123456u);
}

// Samples that reach every branch of the CMYK arithmetic: blank, full scale,
// ink plus black beyond full scale, ties for the largest channel, and random
// values in between.
std::vector<uint8_t> ExtremeSamplesRow(const PixelFormat& format, int width, unsigned seed)
{
    std::mt19937 rng(seed);
    const bool wide = format.GetBitsPerChannel() == 16;
    const uint32_t full = wide ? 65535 : 255;
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(format.GetBytesPerPixel()));
    for (size_t i = 0; i < row.size() / (wide ? 2 : 1); ++i) {
        uint32_t v = static_cast<uint32_t>(rng()) & full;
        switch (rng() % 4) {
        case 0:
            v = 0;
            break;
        case 1:
            v = full;
            break;
        default:
            break;
        }
        if (wide) {
            const auto w = static_cast<uint16_t>(v);
            std::memcpy(row.data() + 2 * i, &w, 2);
        } else {
            row[i] = static_cast<uint8_t>(v);
        }
    }
    return row;
}

// The CMYK row loops must give exactly the bytes of the pixel-by-pixel path,
// including what lands in ignored fourth samples and nothing past the row.
TEST(ConvertPixelsTest, CmykRowsMatchPixelByPixelPath)
{
    const int cmykFormats[] = {vex::kPixelCMYK8, vex::kPixelCMYK16};
    const int rgbFormats[] = {vex::kPixelRGB8,  vex::kPixelBGR8,  vex::kPixelBGRX8,  vex::kPixelBGRA8,
                              vex::kPixelRGB16, vex::kPixelBGR16, vex::kPixelBGRX16, vex::kPixelBGRA16};
    // Every CMYK format is paired with every RGB one in both directions, 32 pairs in all.
    std::vector<std::pair<int, int>> pairs;
    for (int cmyk : cmykFormats) {
        for (int rgb : rgbFormats) {
            pairs.emplace_back(cmyk, rgb);
            pairs.emplace_back(rgb, cmyk);
        }
    }
    const int widths[] = {1, 3, 17, 1000};
    // Both outputs carry 16 extra bytes set to 0xA5, so a write past the row shows up as a
    // mismatch.
    constexpr size_t kGuard = 16;
    for (const auto& [in, out] : pairs) {
        for (int width : widths) {
            const PixelFormat inFormat(in), outFormat(out);
            // Each combination gets its own seed, such as 1000 × in + 10 × out + width.
            const auto seed = static_cast<unsigned>(in * 1000 + out * 10 + width);
            const auto src = ExtremeSamplesRow(inFormat, width, seed);
            const size_t outBytes =
                static_cast<size_t>(width) * static_cast<size_t>(outFormat.GetBytesPerPixel()) + kGuard;
            std::vector<uint8_t> fast(outBytes, 0xA5), reference(outBytes, 0xA5);
            ASSERT_TRUE(ConvertPixels(inFormat, src.data(), fast.data(), outFormat, false, width, true));
            {
                // The lock is held only around the direct call of the reference routine.
                vex::VexLockGuard guard(vex::GlobalLcmsLock());
                vex::detail::ConvertPixelByPixel(inFormat, src.data(), outFormat, reference.data(), width);
            }
            EXPECT_EQ(fast, reference) << "from " << in << " to " << out << ", width " << width;
        }
    }
}

TEST(ConvertPixelsTest, CmykRowsKeepFallbackRules)
{
    // Without the fallback these pairs still write nothing.
    const uint8_t cmyk[4] = {10, 20, 30, 40};
    uint8_t dst[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ConvertPixels(PixelFormat(vex::kPixelCMYK8), cmyk, dst, PixelFormat(vex::kPixelBGRA8), false,
                               1, false));
    const uint8_t untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(0, std::memcmp(dst, untouched, 4));

    // In place into a layout no wider than the source, as before.
    const PixelFormat in(vex::kPixelCMYK8), out(vex::kPixelBGRA8);
    const auto row = ExtremeSamplesRow(in, 33, 7);
    std::vector<uint8_t> expected(row.size());
    ASSERT_TRUE(ConvertPixels(in, row.data(), expected.data(), out, false, 33, true));
    auto inPlace = row;
    ASSERT_TRUE(ConvertPixels(in, inPlace.data(), inPlace.data(), out, false, 33, true));
    EXPECT_EQ(inPlace, expected);
}

// Palette entry i is opaque with i × 0x10 in its low byte. Five pixels use two and a half bytes:
// 0x21 gives indices 1 then 2, and the low nibble F of the third byte is the fifth.
TEST(ConvertPixelRowTest, PaletteNibblesLowFirst)
{
    std::array<uint32_t, 16> palette{};
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = 0xFF000000 | (i * 0x10);
    const uint8_t src[] = {0x21, 0x43, 0x0F};
    uint32_t dst[5] = {};
    ASSERT_TRUE(vex::ConvertPixelRow(src, dst, PixelFormat(4), PixelFormat(22), false, 5, palette.data()));
    const uint32_t expected[] = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFF0000F0};
    EXPECT_EQ(0, std::memcmp(dst, expected, sizeof expected));
}

// The palette holds 2 entries, so index 1 is read and index 7 comes out as opaque black.
TEST(ConvertPixelRowTest, IndexBeyondAShortPaletteIsBlack)
{
    const uint32_t palette[2] = {0xFFFFFFFF, 0xFF112233};
    const uint8_t src[] = {1, 7};
    uint32_t dst[2] = {};
    ASSERT_TRUE(vex::ConvertPixelRow(src, dst, PixelFormat(5), PixelFormat(22), false, 2, palette, 2));
    EXPECT_EQ(dst[0], 0xFF112233u);
    EXPECT_EQ(dst[1], 0xFF000000u);
}

// Runs the same three conversions fifty times over one source; the pairs alternate so that the
// cached transform keeps changing. The output buffer is owned by the caller and reused between
// steps.
class ThreadedConversion : public vex::VexThread {
public:
    ThreadedConversion(const std::vector<uint8_t>& source, std::vector<uint8_t>& out)
        : source_(source), out_(out)
    {}
    void Entry() override
    {
        // Alternate pairs so the cached transform keeps being replaced.
        const int count = static_cast<int>(source_.size() / 3);
        std::vector<uint8_t> wide(static_cast<size_t>(count) * 6);
        for (int round = 0; round < 50; ++round) {
            ConvertPixels(PixelFormat(19), source_.data(), out_.data(), PixelFormat(20), false, count, true);
            ConvertPixels(PixelFormat(20), out_.data(), wide.data(), PixelFormat(24), false, count, true);
            ConvertPixels(PixelFormat(24), wide.data(), out_.data(), PixelFormat(22), false, count, true);
        }
        // Set only after the last conversion; it is atomic because the test thread reads it while
        // this one writes it.
        done_ = true;
    }
    bool Done() const { return done_; }

private:
    const std::vector<uint8_t>& source_;
    std::vector<uint8_t>& out_;
    std::atomic<bool> done_{false};
};

TEST(ConvertPixelsTest, ConcurrentConversionsMatchSerialOnes)
{
    const int count = 1000;
    std::vector<std::vector<uint8_t>> sources, serial, threaded;
    for (unsigned i = 0; i < 4; ++i) {
        sources.push_back(RandomBytes(count * 3, i));
        serial.emplace_back(count * 4);
        threaded.emplace_back(count * 4);
        // Entry runs on the test's own thread here, giving the serial bytes to compare against.
        ThreadedConversion(sources[i], serial[i]).Entry();
    }
    std::vector<std::unique_ptr<ThreadedConversion>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<ThreadedConversion>(sources[i], threaded[i]));
    for (auto& t : threads)
        ASSERT_EQ(t->Start(), 0);
    // Let every Entry() finish before the objects go: deleting joins, but only
    // after the derived part is gone.
    for (auto& t : threads)
        while (!t->Done())
            vex::VexThread::Sleep(1);
    threads.clear();
    // Every buffer must equal its serial counterpart byte for byte.
    EXPECT_EQ(serial, threaded);
}

}  // namespace
