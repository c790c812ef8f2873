/*
 * Checks the image type against fixed pixel formats given by number, whose pixel sizes follow from
 * the expected strides: format 22 takes 4 bytes per pixel, so 100 pixels need 400 bytes. Create is
 * tried again on a live image to show when the pixel block is reused, and on bad sizes, strides
 * and failed allocations to show the image is left empty. Views share their parent's pixels until
 * MakeOwned copies them. Reads and writes are checked for clamped, wrapped and skipped
 * coordinates, and for sub-byte and 16-bit-channel layouts. The plain row-copy and fill routines
 * are checked last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vex/memory.h"
#include "vex/veximage.h"

namespace {

using vex::PixelFormat;
using vex::VexImage;

TEST(VexImageTest, DefaultStride)
{
    // Each row gives the format id, a width in pixels and the expected stride in bytes. Format 7
    // holds 10 pixels in 2 bytes, and format 9 holds 3 pixels in 2 bytes, so rows are not padded
    // to 4 bytes in every format.
    const struct {
        int id, width, stride;
    } cases[] = {{7, 10, 2}, {20, 5, 16}, {10, 3, 4}, {9, 3, 2}, {22, 3, 12}, {27, 1, 8}, {24, 1, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(VexImage::DefaultStride(c.width, PixelFormat(c.id)), c.stride) << c.id;
}

TEST(VexImageTest, DefaultImageIsEmptyRgb32)
{
    VexImage image;
    EXPECT_TRUE(image.GetFormat().IsId(21));
    EXPECT_FALSE(image.HasPixels());
    // With no pixel block, GetPixel returns 0 instead of reading memory.
    EXPECT_EQ(image.GetPixel(0, 0), 0u);  // no pixels: nothing read
}

TEST(VexImageTest, RecreateKeepsABlockOfTheSameSize)
{
    VexImage image(40, 100, PixelFormat(22));
    ASSERT_TRUE(image.HasPixels());
    const uint8_t* block = image.GetFirstRow();
    // 100 by 40 at 4 bytes is the same 16000 bytes as 40 by 100, so the existing block is kept and
    // only the stride changes, to 400. The 100 by 41 call needs 16400 bytes and still leaves an
    // owned block.
    ASSERT_TRUE(image.Create(100, 40, PixelFormat(22)));
    EXPECT_EQ(image.GetFirstRow(), block);
    EXPECT_EQ(image.GetStride(), 400);
    ASSERT_TRUE(image.Create(100, 41, PixelFormat(22)));
    EXPECT_EQ(image.GetHeight(), 41);
    EXPECT_TRUE(image.OwnsPixels());
}

TEST(VexImageTest, NegativeStrideStartsAtTheLastRowOfTheBlock)
{
    // A stride of -16 puts row 0 at the highest address of the block. Row 2 lies 2 × 16 = 32 bytes
    // below it, which the last check confirms.
    VexImage image(4, 3, PixelFormat(22), -16);
    ASSERT_TRUE(image.HasPixels());
    image.SetPixel(0, 0, 0x11111111);
    image.SetPixel(0, 2, 0x33333333);
    const uint8_t* lowest = image.GetRow(2);
    uint32_t v;
    std::memcpy(&v, lowest, 4);
    EXPECT_EQ(v, 0x33333333u);
    EXPECT_EQ(image.GetFirstRow() - lowest, 32);
}

TEST(VexImageTest, BadSizesFailCleanly)
{
    VexImage image(10, 10, PixelFormat(22));
    // A failed Create drops the old pixels rather than keeping them.
    EXPECT_FALSE(image.Create(-1, 10, PixelFormat(22)));
    EXPECT_FALSE(image.HasPixels());
    // A row that does not fit an int, and a block beyond the limit.
    EXPECT_FALSE(image.Create(1 << 30, 2, PixelFormat(27)));
    EXPECT_FALSE(image.Create(1 << 28, 1 << 20, PixelFormat(22)));
    EXPECT_EQ(image.GetWidth(), 0);
    // A stride too small for the row.
    EXPECT_FALSE(image.Create(10, 2, PixelFormat(22), 8));
    EXPECT_EQ(VexImage::New(-1, 1, PixelFormat(22)), nullptr);
    EXPECT_EQ(image.GetPixel(3, 3), 0u);
    image.SetPixel(3, 3, 1);  // no pixels: nothing happens
}

TEST(VexImageTest, AllocationFailureLeavesAnEmptyImage)
{
    // While the scope lives, allocations fail. Both the constructor and New must cope and leave an
    // image with no pixels, or return nullptr.
    vex::AllocationFailureScope fail;
    VexImage image(10, 10, PixelFormat(22));
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(VexImage::New(10, 10, PixelFormat(22)), nullptr);
}

TEST(VexImageTest, ViewsAndCopies)
{
    VexImage image(8, 6, PixelFormat(22));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixel(x, y, static_cast<uint32_t>(y * 16 + x));
    VexImage part;
    part.ViewRect(image, 2, 3, 4, 2);
    // The view of 4 by 2 pixels starting at (2, 3) begins 2 × 4 = 8 bytes plus 3 strides into the
    // parent and keeps the parent's stride.
    EXPECT_EQ(part.GetFirstRow(), image.GetFirstRow() + 8 + 3 * image.GetStride());
    EXPECT_EQ(part.GetStride(), image.GetStride());
    EXPECT_FALSE(part.OwnsPixels());
    EXPECT_EQ(part.GetPixel(0, 0), 0x32u);

    // MakeOwned copies the view into its own block with a tight stride of 4 × 4 = 16. Later writes
    // to the parent no longer reach it: (3, 1) of the view still holds the parent's old (5, 4),
    // 0x45.
    ASSERT_TRUE(part.MakeOwned());
    EXPECT_TRUE(part.OwnsPixels());
    EXPECT_EQ(part.GetStride(), 16);
    image.SetPixel(2, 3, 0xFFFF);
    EXPECT_EQ(part.GetPixel(0, 0), 0x32u);
    EXPECT_EQ(part.GetPixel(3, 1), 0x45u);

    // A second argument of true copies the pixels, and false shares them, so only the view sees
    // the later write of 7.
    VexImage copy(image, true);
    VexImage view(image, false);
    image.SetPixel(0, 0, 7);
    EXPECT_EQ(copy.GetPixel(0, 0), 0u);
    EXPECT_EQ(view.GetPixel(0, 0), 7u);
}

TEST(VexImageTest, ClampWrapAndSkipOutside)
{
    VexImage image(10, 10, PixelFormat(10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.SetPixel(x, y, static_cast<uint32_t>(y * 10 + x));
    // By default, coordinates outside the image are clamped: (-5, 7) reads (0, 7) = 70, and (99,
    // -1) reads (9, 0) = 9. With kDrawWrap they wrap modulo the size: -5 gives 5, and (12, 23)
    // gives (2, 3) = 32.
    EXPECT_EQ(image.GetPixel(-5, 7), 70u);
    EXPECT_EQ(image.GetPixel(-5, 7, vex::kDrawWrap), 75u);
    EXPECT_EQ(image.GetPixel(12, 23, vex::kDrawWrap), 32u);
    EXPECT_EQ(image.GetPixel(99, -1), 9u);
    // Without kDrawWrap, a write outside the image is dropped. The loop checks that no pixel of
    // row 7 received it.
    image.SetPixel(-5, 7, 200);
    for (int x = 0; x < 10; ++x)
        EXPECT_NE(image.GetPixel(x, 7), 200u);
    image.SetPixel(-5, 7, 200, vex::kDrawWrap);
    EXPECT_EQ(image.GetPixel(5, 7), 200u);
    image.SetPixelARGB(10, 0, 0xFFFFFFFF);  // no wrap for ARGB writes
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
}

TEST(VexImageTest, SubBytePixelsLowBitsFirst)
{
    VexImage image(10, 1, PixelFormat(7));
    std::memset(image.GetFirstRow(), 0, 2);
    // Pixels below a byte fill each byte from the low bits. Pixel 9 of a 1-bit row is bit 1 of
    // byte 1, so that byte becomes 0x02. In 4-bit rows, 0x21 holds pixel 0 = 1 in its low nibble
    // and pixel 1 = 2 in its high nibble.
    image.SetPixel(9, 0, 1);
    EXPECT_EQ(image.GetFirstRow()[1], 0x02);
    VexImage nibbles(3, 1, PixelFormat(9));
    nibbles.GetFirstRow()[0] = 0x21;
    nibbles.GetFirstRow()[1] = 0x03;
    EXPECT_EQ(nibbles.GetPixel(0, 0), 1u);
    EXPECT_EQ(nibbles.GetPixel(1, 0), 2u);
    EXPECT_EQ(nibbles.GetPixel(2, 0), 3u);
}

TEST(VexImageTest, PixelAccessAcrossDepths)
{
    VexImage rgb(1, 1, PixelFormat(19));
    const uint8_t bytes[] = {10, 20, 30};
    std::memcpy(rgb.GetFirstRow(), bytes, 3);
    // Bytes 10, 20 and 30 read back as ARGB 0xFF0A141E: the first byte is red, and a format
    // without alpha reads as opaque.
    EXPECT_EQ(rgb.GetPixelARGB(0, 0), 0xFF0A141Eu);

    VexImage wide(1, 1, PixelFormat(24));
    wide.SetPixel64(0, 0, 0x0003'0002'0001ull);
    EXPECT_EQ(wide.GetPixel64(0, 0), 0x0003'0002'0001ull);
    // ARGB into 16-bit channels: c x 256.
    wide.SetPixelARGB(0, 0, 0xFFFF0000);
    EXPECT_EQ(wide.GetPixel64(0, 0), 0xFF00u);

    // A 16-bit-channel ARGB value written into small formats.
    VexImage grey(1, 1, PixelFormat(11));
    grey.SetPixel64(0, 0, 0xFFFF'FFFF'FFFF'FFFFull);
    EXPECT_EQ(grey.GetPixel(0, 0), 0xFFFFu);
    VexImage argb(1, 1, PixelFormat(22));
    // Going down to 8-bit channels keeps the high byte of each 16-bit channel: 0x8000, 0x1200,
    // 0x3400 and 0x5600 become 0x80, 0x12, 0x34 and 0x56.
    argb.SetPixel64(0, 0, 0x8000'1200'3400'5600ull);
    EXPECT_EQ(argb.GetPixel(0, 0), 0x80123456u);
    VexImage greyAlpha(1, 1, PixelFormat(12));
    greyAlpha.SetPixelARGB(0, 0, 0x80FFFFFF);
    // The alpha 0x80 lands in the high byte and the grey 0xFF in the low byte.
    EXPECT_EQ(greyAlpha.GetPixel(0, 0), 0x80FFu);
}

TEST(MemoryRoutines, CopyRowsAndFills)
{
    std::vector<uint8_t> src(12), dst(12, 0);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i + 1);
    // Three rows of 2 bytes from a 4-byte stride into a bottom-up destination.
    vex::CopyRows(dst.data() + 8, src.data(), 2, 3, -4, 4);
    // The source rows {1,2}, {5,6} and {9,10} are written at destination offsets 8, 4 and 0,
    // because the destination stride is -4. The bytes between rows are left at 0.
    EXPECT_EQ(dst, (std::vector<uint8_t>{9, 10, 0, 0, 5, 6, 0, 0, 1, 2, 0, 0}));

    uint8_t buf[12] = {};
    // Four 3-byte pixels fill all 12 bytes, low byte first: 0xEF at the start and 0xAB at the end.
    vex::Fill24(buf, 0x00ABCDEF, 4);
    EXPECT_EQ(buf[0], 0xEF);
    EXPECT_EQ(buf[11], 0xAB);
    // Each 6-byte pixel holds the four bytes of the first value, then the two bytes of the second,
    // low bytes first. Byte 5 is therefore 0x06, and byte 6 starts the second pixel with 0x01.
    vex::Fill48(buf, 0x04030201, 0x0605, 2);
    EXPECT_EQ(buf[5], 0x06);
    EXPECT_EQ(buf[6], 0x01);
}

}  // namespace
