/*
 * Checks, on real toolkit bitmaps, that VexImage rows become a wxBitmap with the expected channel
 * order and that DrawVexImage paints only the requested area of a DC. Each test builds a VexImage,
 * fills it by copying bytes into its first row or with DrawRect, converts or draws it, then reads
 * pixels back through a wxImage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "vex/drawwindow.h"
#include "vex/veximage.h"

namespace {

using vex::PixelFormat;
using vex::VexImage;

wxImage ToImage(const wxBitmap& bitmap)
{
    return bitmap.ConvertToImage();
}

TEST(ConvertRowsToBitmapTest, ReadsBothByteOrders)
{
    VexImage rgb(2, 1, PixelFormat(19));
    const uint8_t rgbBytes[] = {10, 20, 30, 1, 2, 3};
    std::memcpy(rgb.GetFirstRow(), rgbBytes, sizeof rgbBytes);
    auto bitmap = vex::ConvertRowsToBitmap(rgb);
    ASSERT_TRUE(bitmap);
    wxImage image = ToImage(*bitmap);
    EXPECT_EQ(image.GetRed(0, 0), 10);
    EXPECT_EQ(image.GetGreen(0, 0), 20);
    EXPECT_EQ(image.GetBlue(0, 0), 30);
    EXPECT_EQ(image.GetBlue(1, 0), 3);

    // In this format the same bytes come out reversed for the colour channels: the first byte
    // lands in blue and the third in red.
    VexImage bgra(1, 1, PixelFormat(22));
    const uint8_t bgraBytes[] = {10, 20, 30, 40};
    std::memcpy(bgra.GetFirstRow(), bgraBytes, sizeof bgraBytes);
    bitmap = vex::ConvertRowsToBitmap(bgra);
    ASSERT_TRUE(bitmap);
    image = ToImage(*bitmap);
    EXPECT_EQ(image.GetRed(0, 0), 30);
    EXPECT_EQ(image.GetGreen(0, 0), 20);
    EXPECT_EQ(image.GetBlue(0, 0), 10);

    // A default-constructed image has nothing to convert, so no bitmap comes back.
    EXPECT_FALSE(vex::ConvertRowsToBitmap(VexImage()));
}

TEST(DrawVexImageTest, DrawsOnlyThePartInsideTheArea)
{
    VexImage source(100, 100, PixelFormat(19));
    source.DrawRect(0, 0, 100, 100, 0xFFFF0000, vex::kDrawFilled);  // red

    wxBitmap target(100, 100, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    vex::DrawVexImage(source, dc, vex::IntRect(20, 30, 10, 10));
    // Deselecting the bitmap ends the memory DC's hold on it; only then is it converted and read.
    dc.SelectObject(wxNullBitmap);

    const wxImage result = target.ConvertToImage();
    // Inside the area: red; outside it: still white.
    EXPECT_EQ(result.GetRed(25, 35), 255);
    EXPECT_EQ(result.GetGreen(25, 35), 0);
    // The area covers x 20 to 29 and y 30 to 39, so x 19, x 30 and y 40 are the first pixels just
    // outside it and must keep the white background.
    EXPECT_EQ(result.GetGreen(19, 35), 255);
    EXPECT_EQ(result.GetGreen(30, 35), 255);
    EXPECT_EQ(result.GetGreen(25, 40), 255);
}

}  // namespace
