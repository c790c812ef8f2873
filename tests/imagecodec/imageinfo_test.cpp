// Image descriptions, scan lines, size arithmetic and resolution helpers.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "codec_test_support.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/linebuffer.h"
#include "imagecodec/resolution.h"
#include "imagecodec/sizecheck.h"

namespace {

// Checks image descriptions, scan-line buffers, overflow-checked size arithmetic and resolution
// helpers, each test building its own objects with no state shared between tests. The description
// tests set fields through Set, SetFormat and the ICC and resource setters, then copy or assign
// the result and check that the copy holds its own palette and profile blocks. The line buffer
// tests follow who owns the pixel bytes as a line is built over caller memory, converted,
// repointed and cleared. The arithmetic and resolution tests are tables of inputs and expected
// results, including negative, overflowing and NaN values.
TEST(ImageInfo, NewDescriptionIsEmpty)
{
    ImageInfo info;
    EXPECT_EQ(info.GetWidth(), 0);
    EXPECT_EQ(info.GetHeight(), 0);
    EXPECT_EQ(info.GetXResolution(), 0.0);
    EXPECT_EQ(info.GetYResolution(), 0.0);
    EXPECT_TRUE(info.GetFormat().IsId(vex::kPixelInvalid));
    EXPECT_EQ(info.GetPalette(), nullptr);
    EXPECT_EQ(info.GetAlphaKind(), AlphaKindNotStated);
    EXPECT_FALSE(info.HasIccProfile());
    EXPECT_EQ(info.GetImageResources(), nullptr);
    EXPECT_FALSE(info.HasMetadata());
}

// One table row: a width in pixels, a vex pixel format id and the expected byte count of one line
// of that width.
struct BytesPerLineCase {
    int32_t width;
    int format;
    uint64_t expected;
};

TEST(ImageInfo, BytesPerLineUsesSixtyFourBitArithmetic)
{
    // Worked rows: 9 one-bit pixels need 9 bits, rounded up to 2 bytes; 3 four-bit pixels need 12
    // bits, also 2 bytes; 3 BGR8 pixels take 3 bytes each, 9 in all; a negative width gives 0, not
    // a wrapped size.
    const BytesPerLineCase cases[] = {
        {9, vex::kPixelPalette1, 2},
        {8, vex::kPixelPalette1, 1},
        {3, vex::kPixelPalette4, 2},
        {3, vex::kPixelBGR8, 9},
        {5, vex::kPixelRgb565, 10},
        {1, vex::kPixelBGRA16, 8},
        // 2^28 pixels of 64 bits overflow 32-bit arithmetic.
        {1 << 28, vex::kPixelBGRA16, uint64_t{1} << 31},
        {std::numeric_limits<int32_t>::max(), vex::kPixelBGRA16,
         uint64_t{std::numeric_limits<int32_t>::max()} * 8},
        {-4, vex::kPixelBGR8, 0},
    };
    for (const auto& c : cases) {
        BasicImageInfo info;
        // Height 1 and 72 dpi are arbitrary here; only width and format may change the line size.
        info.Set(c.width, 1, c.format, 72, 72);
        EXPECT_EQ(info.GetBytesPerLine(), c.expected) << "width " << c.width << " format " << c.format;
    }
}

TEST(ImageInfo, PaletteFollowsTheFormat)
{
    BasicImageInfo info;
    // Each paletted format gets 2^bits entries: 1 bit gives 2, 2 bits 4, 4 bits 16, 8 bits 256.
    const std::pair<int, uint32_t> palettes[] = {{vex::kPixelPalette1, 2},
                                                 {vex::kPixelPalette2, 4},
                                                 {vex::kPixelPalette4, 16},
                                                 {vex::kPixelPalette8, 256}};
    for (auto [format, count] : palettes) {
        info.SetFormat(format);
        ASSERT_NE(info.GetPalette(), nullptr);
        EXPECT_EQ(info.GetPalette()->GetCount(), count);
        EXPECT_EQ(info.GetPalette()->GetEntrySize(), 4u);
        // New palettes are zeroed, so unset entries read black.
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(info.GetPalette()->GetArgbEntries()[i], 0u);
    }
    // A direct-colour format drops the palette, so the getter returns null again.
    info.SetFormat(vex::kPixelBGR8);
    EXPECT_EQ(info.GetPalette(), nullptr);
}

TEST(ImageInfo, CopiesAreDeepAndIndependent)
{
    ImageInfo source;
    // Different x and y resolutions make a swap of the axes in the copy show up.
    source.Set(7, 5, vex::kPixelPalette8, 300, 150);
    for (uint32_t i = 0; i < 256; ++i)
        source.GetPalette()->SetEntry(i, uint8_t(i), uint8_t(255 - i), 7);
    source.SetAlphaKind(AlphaKindUnassociated);
    const auto profile = codectest::SaveProfile(cmsCreate_sRGBProfile());
    ASSERT_TRUE(source.SetIccProfile(profile.data(), profile.size(), "sRGB"));
    const uint8_t resources[] = {'8', 'B', 'I', 'M', 1, 2, 3};
    source.SetImageResources(resources, sizeof resources);

    ImageInfo copy(source);
    EXPECT_EQ(copy.GetWidth(), 7);
    EXPECT_EQ(copy.GetHeight(), 5);
    EXPECT_EQ(copy.GetXResolution(), 300);
    EXPECT_EQ(copy.GetYResolution(), 150);
    EXPECT_EQ(copy.GetAlphaKind(), AlphaKindUnassociated);
    ASSERT_NE(copy.GetPalette(), nullptr);
    // Different pointers show the palette was duplicated rather than shared.
    EXPECT_NE(copy.GetPalette(), source.GetPalette());
    EXPECT_EQ(0, std::memcmp(copy.GetPalette()->GetData(), source.GetPalette()->GetData(), 1024));
    ASSERT_TRUE(copy.HasIccProfile());
    EXPECT_EQ(copy.GetIccName(), "ICC Profile");  // a copied profile is renamed
    EXPECT_EQ(std::vector<uint8_t>(copy.GetIccData(), copy.GetIccData() + copy.GetIccSize()), profile);
    // Likewise the profile bytes equal the source's but live in a separate block.
    EXPECT_NE(copy.GetIccData(), source.GetIccData());
    ASSERT_NE(copy.GetImageResources(), nullptr);
    EXPECT_EQ(copy.GetImageResources()->GetSize(), sizeof resources);

    // Changing the copy leaves the source alone.
    copy.GetPalette()->SetEntry(0, 1, 2, 3);
    copy.ClearExtras();
    copy.SetFormat(vex::kPixelBGR8);
    // Source entry 0 was set from i = 0, so its first byte is still 0 only if the copy's SetEntry
    // wrote to the copy's own palette.
    EXPECT_EQ(source.GetPalette()->GetData()[0], 0);
    EXPECT_TRUE(source.HasIccProfile());
    EXPECT_NE(source.GetImageResources(), nullptr);

    // Assignment to itself changes nothing.
    source = *&source;
    // Assigning an object to itself must not clear its profile or palette before reading them.
    EXPECT_TRUE(source.HasIccProfile());
    EXPECT_EQ(source.GetPalette()->GetData()[0], 0);
}

TEST(ImageInfo, AssignKeepsOwnProfileWhenSourceHasNone)
{
    ImageInfo target;
    const uint8_t bytes[] = {1, 2, 3};
    target.SetIccProfile(bytes, sizeof bytes, "own");
    ImageInfo source;
    source.Set(1, 1, vex::kPixelBGR8, 72, 72);
    // Assign clears the extras first, so nothing of the target's survives.
    target.Assign(source);
    EXPECT_FALSE(target.HasIccProfile());
    // CopyExtras alone keeps the profile when the source has none.
    target.SetIccProfile(bytes, sizeof bytes, "own");
    target.CopyExtras(source);
    EXPECT_TRUE(target.HasIccProfile());
}

TEST(ImageInfo, IccProfileNamesAndEmptyInput)
{
    ImageInfo info;
    const uint8_t bytes[] = {9, 8, 7};
    // An empty name is replaced by the default name.
    EXPECT_TRUE(info.SetIccProfile(bytes, sizeof bytes, ""));
    EXPECT_EQ(info.GetIccName(), "ICC Color Profile");
    EXPECT_TRUE(info.SetIccProfile(bytes, 0, "other"));  // size 0 keeps the profile
    EXPECT_EQ(info.GetIccSize(), 3u);
    // A null pointer with a nonzero size also leaves the stored profile and its name unchanged,
    // and the call still reports success.
    EXPECT_TRUE(info.SetIccProfile(nullptr, 10, "other"));
    EXPECT_EQ(info.GetIccName(), "ICC Color Profile");
    info.ClearIcc();
    EXPECT_FALSE(info.HasIccProfile());
}

TEST(LineBuffer, OwnershipOfData)
{
    uint8_t foreign[6] = {1, 2, 3, 4, 5, 6};
    {
        // The line wraps the caller's six bytes (2 pixels of 3 bytes) without owning them.
        LineBuffer line(2, vex::kPixelBGR8, foreign);
        EXPECT_FALSE(line.OwnsData());
        EXPECT_EQ(line.GetData(), foreign);
        // Converting in place gives the line a block of its own.
        ASSERT_TRUE(line.ConvertTo(vex::kPixelBGRA8));
        EXPECT_TRUE(line.OwnsData());
        EXPECT_NE(line.GetData(), foreign);
    }  // destroying must not free the foreign bytes (ASan would object)
    EXPECT_EQ(foreign[0], 1);

    LineBuffer line(2, vex::kPixelBGR8);
    EXPECT_TRUE(line.OwnsData());
    uint8_t* before = line.GetData();
    ASSERT_TRUE(line.ConvertTo(vex::kPixelBGR8));  // same format: nothing happens
    EXPECT_EQ(line.GetData(), before);
    EXPECT_TRUE(line.OwnsData());
    // Pointing the line at caller memory again makes it report that it does not own its bytes.
    line.SetData(foreign);
    EXPECT_FALSE(line.OwnsData());
    // Clear resets both the data pointer and the width.
    line.Clear();
    EXPECT_EQ(line.GetData(), nullptr);
    EXPECT_EQ(line.GetWidth(), 0);
}

TEST(LineBuffer, PalettedLineExpandsThroughItsPalette)
{
    Palette palette;
    // 256 entries of 4 bytes each; the three values given to SetEntry come out in BGR8 bytes in
    // the same order.
    palette.Init(256, 4);
    palette.SetEntry(0, 10, 20, 30);
    palette.SetEntry(1, 40, 50, 60);
    uint8_t indices[3] = {1, 0, 1};
    // Indices 1, 0, 1 expand to entry 1, entry 0, entry 1, as the expected bytes below show.
    LineBuffer line(3, vex::kPixelPalette8, indices, &palette);
    ASSERT_NE(line.GetPalette(), nullptr);
    ASSERT_TRUE(line.ConvertTo(vex::kPixelBGR8));
    // After conversion to a direct format the line keeps no palette pointer.
    EXPECT_EQ(line.GetPalette(), nullptr);
    const uint8_t expected[9] = {40, 50, 60, 10, 20, 30, 40, 50, 60};
    EXPECT_EQ(0, std::memcmp(line.GetData(), expected, 9));

    // A palette given with a format that has none is not kept.
    LineBuffer plain(3, vex::kPixelBGR8, nullptr, &palette);
    EXPECT_EQ(plain.GetPalette(), nullptr);
}

TEST(LineBuffer, CopyWithFormatConvertsAndLeavesSource)
{
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    LineBuffer source(2, vex::kPixelBGR8, rgb);
    // BGR8 to RGB8 swaps the first and third byte of each pixel: 1, 2, 3 becomes 3, 2, 1.
    LineBuffer copy(source, vex::kPixelRGB8);
    EXPECT_TRUE(copy.GetFormat().IsId(vex::kPixelRGB8));
    const uint8_t swapped[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(copy.GetData(), swapped, 6));
    EXPECT_EQ(rgb[0], 1);
    // An empty PixelFormat keeps the source's format and copies its bytes unchanged.
    LineBuffer same(source, vex::PixelFormat());
    EXPECT_TRUE(same.GetFormat().IsId(vex::kPixelBGR8));
    EXPECT_EQ(0, std::memcmp(same.GetData(), rgb, 6));
}

TEST(SizeCheck, OverflowsAreCaught)
{
    // 2^40 times 2^30 is 2^70, beyond 64 bits, so the checked product is empty.
    EXPECT_FALSE(CheckedMul(uint64_t{1} << 40, uint64_t{1} << 30));
    EXPECT_EQ(CheckedMul(3, 4), 12u);
    EXPECT_FALSE(CheckedAdd(~uint64_t{0}, 1));
    // 3 pixels of 24 bits make 9 bytes, rounded up to a multiple of 4 gives 12; a single 1-bit
    // pixel still takes one whole 4-byte unit.
    EXPECT_EQ(PaddedRowBytes(3, 24, 4), 12u);
    EXPECT_EQ(PaddedRowBytes(1, 1, 4), 4u);
    EXPECT_FALSE(RowBytes(-1, 8));
    EXPECT_FALSE(ImageBytes(uint64_t{1} << 40, int64_t{1} << 30));
    // Width and height must each be positive and fit in int32: 0, -5 and 2^31 are refused.
    EXPECT_TRUE(IsValidImageSize(1, std::numeric_limits<int32_t>::max()));
    EXPECT_FALSE(IsValidImageSize(0, 1));
    EXPECT_FALSE(IsValidImageSize(1, int64_t{1} << 31));
    EXPECT_FALSE(IsValidImageSize(-5, 5));
}

TEST(Resolution, NormalizeFillsMissingAxes)
{
    struct Case {
        double x, y, expectedX, expectedY;
    };
    // From these rows: an axis that is zero, negative, NaN or below 1 after truncation counts as
    // missing and takes the other axis's value; when both are missing, both become 96.
    const Case cases[] = {
        {300, 150, 300, 150},
        {0, 72, 72, 72},
        {72, 0, 72, 72},
        {0.4, 0.9, 96, 96},  // both truncate to 0
        {0, 0, 96, 96},
        // What a damaged file may claim never reaches a description.
        {-300, 150, 150, 150},
        {200, -1, 200, 200},
        {std::nan(""), 72, 72, 72},
        {-5, std::nan(""), 96, 96},
    };
    for (const auto& c : cases) {
        // Copies, because NormalizeResolution rewrites its arguments in place.
        double x = c.x, y = c.y;
        NormalizeResolution(x, y);
        EXPECT_EQ(x, c.expectedX) << c.x << " x " << c.y;
        EXPECT_EQ(y, c.expectedY) << c.x << " x " << c.y;
    }
}

TEST(Resolution, PixelsPerMetreConversions)
{
    // 300 dpi is 300 / 0.0254, about 11811.02 per metre, stored as 11811; 2835 per metre times
    // 0.0254 is about 72.01 and reads back as 72.
    EXPECT_EQ(DpiToPixelsPerMetre(300), 11811u);
    EXPECT_EQ(PixelsPerMetreToDpi(11811), 300);
    EXPECT_EQ(PixelsPerMetreToDpi(2835), 72);
    // 4294967295 times 0.0254 is about 109092169.29, which comes back as 109092169.
    EXPECT_EQ(PixelsPerMetreToDpi(4294967295.0), 109092169);
    // 1e12 dpi is beyond the uint32 range and is clamped to its maximum; a negative dpi gives 0.
    EXPECT_EQ(DpiToPixelsPerMetre(1e12), 4294967295u);  // clamped, not wrapped
    EXPECT_EQ(DpiToPixelsPerMetre(-5), 0u);
}

}  // namespace
