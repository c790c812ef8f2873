// The checkerboard and the quick drawing of each change.
#include <gtest/gtest.h>

#include "guicontrols/imgnav/checkerboard.h"
#include "navigator_test_support.h"

using navtest::TestNavigator;

namespace {

// c is a byte index within the pixel as stored in memory, not a named colour channel.
int Channel(const vex::VexImage& image, int x, int y, int c)
{
    return navtest::PixelAt(image, x, y)[c];
}

bool IsChecker(const vex::VexImage& image, int x, int y)
{
    // Squares are 8 pixels wide. The light value 240 appears where exactly one of x and y has bit
    // 8 set, and 184 elsewhere. For example, (8,0) is 240 and (8,8) is 184. Only the first three
    // bytes are checked, so the test serves both 3- and 4-byte formats.
    const uint8_t* p = navtest::PixelAt(image, x, y);
    const int want = ((x & 8) ^ (y & 8)) ? 240 : 184;
    return p[0] == want && p[1] == want && p[2] == want;
}

}  // namespace

TEST(CheckerboardTest, SquaresAndDarkening)
{
    struct Case {
        int format;
        int x, y;
        int want[4];  // bytes in memory
    };
    // A want of -1 skips that byte. RGB8 stays flat down to row 88, where (7,88) has bit 8 set in
    // y only and gives 240. BGRA8 gets darker further down, and its fourth byte is 0.
    const Case cases[] = {
        {vex::kPixelRGB8, 0, 0, {184, 184, 184, -1}},  {vex::kPixelRGB8, 8, 0, {240, 240, 240, -1}},
        {vex::kPixelRGB8, 0, 8, {240, 240, 240, -1}},  {vex::kPixelRGB8, 8, 8, {184, 184, 184, -1}},
        {vex::kPixelRGB8, 7, 88, {240, 240, 240, -1}},  // flat at the bottom too
        {vex::kPixelBGRA8, 0, 0, {184, 184, 184, 0}},  {vex::kPixelBGRA8, 0, 50, {160, 160, 160, 0}},
        {vex::kPixelBGRA8, 8, 50, {216, 216, 216, 0}}, {vex::kPixelBGRA8, 0, 99, {137, 137, 137, 0}},
    };
    for (const Case& c : cases) {
        vex::VexImage image(16, 100, vex::PixelFormat(c.format));
        FillCheckerAll(image);
        for (int i = 0; i < 4; ++i) {
            if (c.want[i] >= 0) {
                EXPECT_EQ(Channel(image, c.x, c.y, i), c.want[i])
                    << "format " << c.format << " at " << c.x << "," << c.y << " byte " << i;
            }
        }
    }
    // Other pixel sizes are left alone.
    vex::VexImage grey(4, 4, vex::PixelFormat(vex::kPixelGrey8));
    // Fill32 with a count of 1 writes four bytes of 7. The first byte must still be 7 after
    // FillCheckerAll on this one-byte-per-pixel format.
    vex::Fill32(grey.GetFirstRow(), 0x07070707, 1);
    FillCheckerAll(grey);
    EXPECT_EQ(grey.GetFirstRow()[0], 7);
}

TEST(CheckerboardTest, RectanglePartlyOutsideFillsOnlyTheOverlap)
{
    vex::VexImage image(20, 10, vex::PixelFormat(vex::kPixelRGB8));
    std::fill_n(image.GetFirstRow(), size_t(image.GetStride()) * 10, uint8_t(1));
    // The rectangle (-5,6,10,100) is clipped to the image: columns 0 to 4 and rows 6 to 9.
    FillChecker(image, vex::IntRect(-5, 6, 10, 100));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(IsChecker(image, x, y), x < 5 && y >= 6) << x << "," << y;

    std::fill_n(image.GetFirstRow(), size_t(image.GetStride()) * 10, uint8_t(1));
    // The inverse of FillChecker: everything outside columns 4 to 13 and rows 2 to 6 is filled.
    FillCheckerAround(image, vex::IntRect(4, 2, 10, 5));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 4 && x < 14 && y >= 2 && y < 7;
            EXPECT_EQ(IsChecker(image, x, y), !inside) << x << "," << y;
        }
}

namespace {

// A 200 x 100 source enlarged to 400 x 200 in a 300 x 300 view: the output
// covers view columns 0..299 of output x 50..349 and view rows 50..249.
class QuickPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = navtest::MakeSource(200, 100);
        nav.SetViewSize(300, 300);
    }

    std::unique_ptr<vex::VexImage> source;
    TestNavigator nav;
};

}  // namespace

TEST_F(QuickPreviewTest, NotReadyShowsTheCheckerboard)
{
    // Even with no source the view image is the full view size, fully checkered, and handed to the
    // window.
    const vex::VexImage& view = nav.GetViewImage();
    ASSERT_EQ(view.GetWidth(), 300);
    ASSERT_EQ(nav.lastPreviewImage, &view) << "handed to the window even without a source";
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 7)
            ASSERT_TRUE(IsChecker(view, x, y)) << x << "," << y;
}

TEST_F(QuickPreviewTest, SourceIsDrawnNearestPixelWithCheckerboardAround)
{
    nav.SetSourceImage(source.get(), 400, 200, true, true);
    const vex::VexImage& view = nav.GetViewImage();
    struct Case {
        int x, y;
        bool checker;
        int sx, sy;  // source pixel shown
    };
    // Each source pixel is expected to carry its x in byte 0, its y in byte 1 and 0x33 in byte 2.
    // At double size, view (2,52) shows output (52,2), which is source (26,1). View (299,249)
    // shows output (349,199), which is source (174,99).
    const Case cases[] = {
        {0, 0, true, 0, 0},    {150, 49, true, 0, 0},      {0, 50, false, 25, 0},  {1, 51, false, 25, 0},
        {2, 52, false, 26, 1}, {299, 249, false, 174, 99}, {150, 250, true, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.checker) {
            EXPECT_TRUE(IsChecker(view, c.x, c.y)) << c.x << "," << c.y;
            continue;
        }
        EXPECT_EQ(Channel(view, c.x, c.y, 0), c.sx) << c.x << "," << c.y;
        EXPECT_EQ(Channel(view, c.x, c.y, 1), c.sy) << c.x << "," << c.y;
        EXPECT_EQ(Channel(view, c.x, c.y, 2), 0x33);
    }
}

TEST_F(QuickPreviewTest, OneToOneViewHasNoCheckerboard)
{
    // At 1:1 the 200 x 100 output fills the 200 x 100 view exactly, so every pixel is source and
    // none is checkerboard.
    nav.SetSourceImage(source.get(), 200, 100, true, true);
    nav.SetViewSize(200, 100);
    const vex::VexImage& view = nav.GetViewImage();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(Channel(view, x, y, 0), x);
            ASSERT_EQ(Channel(view, x, y, 1), y);
        }
}

TEST_F(QuickPreviewTest, PartialRedrawKeepsTheImageArea)
{
    nav.SetSourceImage(source.get(), 400, 200, true, true);
    // Something else (rendered rows) is in the image area now.
    vex::VexImage& view = const_cast<vex::VexImage&>(nav.GetViewImage());
    view.DrawRect(0, 50, 300, 200, 0xFF0000FF, vex::kDrawFilled);
    // Setting the same output size is a change without a full redraw.
    nav.SetOutputSize(400, 200);
    EXPECT_EQ(view.GetPixelARGB(10, 60) & 0xFFFFFF, 0x0000FFu) << "image area kept";
    EXPECT_TRUE(IsChecker(view, 10, 10)) << "bands around refreshed";
}

TEST_F(QuickPreviewTest, AlphaWorkFormatShowsCheckerBehindAndKeepsItOnPartialRedraw)
{
    nav.SetWorkFormat(vex::PixelFormat(vex::kPixelBGRA8));
    auto transparent = std::make_unique<vex::VexImage>(200, 100, vex::PixelFormat(vex::kPixelBGRA8));
    for (int y = 0; y < 100; ++y)
        vex::Fill32(transparent->GetRow(y), 0x00FF0000, 200);  // fully transparent red
    nav.SetSourceImage(transparent.get(), 400, 200, true, true);
    const vex::VexImage& view = nav.GetViewImage();
    EXPECT_TRUE(IsChecker(view, 10, 60)) << "transparent output shows the checkerboard";

    vex::VexImage& writable = const_cast<vex::VexImage&>(view);
    writable.DrawRect(0, 50, 300, 200, 0xFF0000FF, vex::kDrawFilled);
    nav.SetOutputSize(400, 200);  // partial redraw
    EXPECT_EQ(view.GetPixelARGB(10, 60) & 0xFFFFFF, 0x0000FFu)
        << "a partial redraw keeps what the image area shows";
    EXPECT_TRUE(IsChecker(view, 10, 10));
}

TEST_F(QuickPreviewTest, WorkFormatFollowsAlpha)
{
    nav.SetWorkFormat(vex::PixelFormat(vex::kPixelBGRA8));
    // A work format with alpha is used as BGRA8. BGR8 and grey both fall back to RGB8.
    EXPECT_TRUE(nav.GetWorkImage().GetFormat().IsId(vex::kPixelBGRA8));
    nav.SetWorkFormat(vex::PixelFormat(vex::kPixelBGR8));
    EXPECT_TRUE(nav.GetWorkImage().GetFormat().IsId(vex::kPixelRGB8)) << "no alpha: the navigator format";
    nav.SetWorkFormat(vex::PixelFormat(vex::kPixelGrey8));
    EXPECT_TRUE(nav.GetWorkImage().GetFormat().IsId(vex::kPixelRGB8));
}
