/*
 * Paints the preview's grey checkerboard into a VexImage, one row at a time. FillChecker clips the
 * rectangle to the image and returns early unless pixels are a whole 3 or 4 bytes. For each row,
 * FillRow cuts the columns into runs that end on square boundaries, and each run is written with
 * one Fill32 or Fill24 call. FillCheckerAround and FillCheckerAll only choose which rectangles
 * FillChecker receives.
 */
#include "guicontrols/imgnav/checkerboard.h"

#include <algorithm>
#include <cstdint>

#include "vex/veximage.h"

namespace {

constexpr uint32_t kDarkGrey = 184;
constexpr uint32_t kLightGrey = 240;
constexpr int kSquare = 8;

// One row from column x0 to x1 (exclusive), written square by square.
template <typename FillRun> void FillRow(int x0, int x1, int y, FillRun fill)
{
    int x = x0;
    while (x < x1) {
        // x | 7 is the last column of the square holding x, so adding 1 gives the next boundary:
        // x=5 gives 8, x=8 gives 16. The result is capped at x1, so a run starting mid-square is
        // shorter.
        const int runEnd = std::min(x1, (x | (kSquare - 1)) + 1);
        // A square is light when bit 3 of x and of y differ. (0,0) is dark; (8,0) and (0,8) are
        // light.
        const bool light = ((x & kSquare) ^ (y & kSquare)) != 0;
        fill(x, runEnd - x, light);
        x = runEnd;
    }
}

}  // namespace

void FillChecker(vex::VexImage& image, const vex::IntRect& rect)
{
    if (!image.HasPixels())
        return;
    const vex::IntRect area =
        vex::IntRect::Intersection(rect, vex::IntRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (area.width <= 0 || area.height <= 0)
        return;
    const int bytesPerPixel = image.GetFormat().GetBitsPerPixel() / 8;
    const bool wholeBytes = image.GetFormat().GetBitsPerPixel() % 8 == 0;
    // Packed formats of fewer than 8 bits and pixel sizes other than 3 or 4 bytes are left
    // untouched.
    if (!wholeBytes || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return;
    const auto height = uint32_t(image.GetHeight());
    for (int y = area.y; y < area.Bottom(); ++y) {
        uint8_t* row = image.GetRow(y);
        if (bytesPerPixel == 4) {
            // The three low bytes darken with the row; the fourth is 0.
            const uint32_t d = 48u * uint32_t(y) / height;
            // Multiplying by 0x010101 copies one grey value into each of the three low bytes.
            const uint32_t dark = (kDarkGrey - d) * 0x010101u;
            const uint32_t light = (kLightGrey - d) * 0x010101u;
            FillRow(area.x, area.Right(), y, [&](int x, int count, bool isLight) {
                vex::Fill32(row + size_t(x) * 4, isLight ? light : dark, size_t(count));
            });
        } else {
            FillRow(area.x, area.Right(), y, [&](int x, int count, bool isLight) {
                vex::Fill24(row + size_t(x) * 3, (isLight ? kLightGrey : kDarkGrey) * 0x010101u,
                            size_t(count));
            });
        }
    }
}

void FillCheckerAround(vex::VexImage& image, const vex::IntRect& rect)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Four bands: the strip above rect and the strip below it at full width, plus the strips left
    // and right of rect within its rows. FillChecker clips each band to the image.
    FillChecker(image, vex::IntRect(0, 0, w, rect.y));
    FillChecker(image, vex::IntRect(0, rect.y, rect.x, rect.height));
    FillChecker(image, vex::IntRect(rect.Right(), rect.y, w - rect.Right(), rect.height));
    FillChecker(image, vex::IntRect(0, rect.Bottom(), w, h - rect.Bottom()));
}

void FillCheckerAll(vex::VexImage& image)
{
    FillChecker(image, vex::IntRect(0, 0, image.GetWidth(), image.GetHeight()));
}
