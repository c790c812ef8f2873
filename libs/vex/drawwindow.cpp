/*
 * Shows a VexImage 1:1 on a wx device context. ChooseDrawRegion picks either the whole image or
 * only its part inside the repaint area. DrawVexImage takes a view of that rectangle,
 * ConvertRowsToBitmap turns the view into a 24-bit RGB bitmap, and the bitmap is blitted at the
 * same coordinates. A clock-based seed and one process-wide busy callback slot, null until set,
 * sit beside them.
 */
#include "vex/drawwindow.h"

#include <ctime>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "vex/veximage.h"

namespace vex {

namespace {

BusyHook g_busyHook = nullptr;

}  // namespace

DrawRegion ChooseDrawRegion(int imageWidth, int imageHeight, const IntRect& area)
{
    DrawRegion region;
    if (imageWidth <= 0 || imageHeight <= 0)
        return region;
    const IntRect visible = IntRect::Intersection(area, IntRect(0, 0, imageWidth, imageHeight));
    // An area that misses the image, or only touches it, intersects to a zero width or height, so
    // nothing is drawn.
    if (visible.width <= 0 || visible.height <= 0)
        return region;
    region.draw = true;
    const int64_t imagePixels = int64_t{imageWidth} * imageHeight;
    const int64_t visiblePixels = int64_t{visible.width} * visible.height;
    // The ratio uses integer division. A 100x100 image with a 40x40 visible part gives 10000/1600
    // = 6, so only that part is drawn; a 60x60 part gives 10000/3600 = 2, so the whole image is
    // drawn.
    region.rect = imagePixels / visiblePixels > 2 ? visible : IntRect(0, 0, imageWidth, imageHeight);
    return region;
}

std::unique_ptr<wxBitmap> ConvertRowsToBitmap(const VexImage& image)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    if (!image.HasPixels())
        return nullptr;
    wxImage rgb(width, height, false);
    if (!rgb.IsOk())
        return nullptr;
    unsigned char* out = rgb.GetData();
    const int bytes = image.GetFormat().GetBytesPerPixel();
    const bool direct = image.GetFormat().IsId(kPixelRGB8) || bytes == 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = image.GetRow(y);
        for (int x = 0; x < width; ++x, out += 3) {
            if (!direct) {
                // Red, green and blue come from bits 16, 8 and 0; the top byte is dropped.
                const uint32_t argb = image.GetPixelARGB(x, y);
                out[0] = static_cast<unsigned char>(argb >> 16);
                out[1] = static_cast<unsigned char>(argb >> 8);
                out[2] = static_cast<unsigned char>(argb);
            } else if (bytes == 4) {  // bytes B, G, R and one ignored
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                p += 4;
            } else {  // bytes R, G, B
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                p += 3;
            }
        }
    }
    auto bitmap = std::make_unique<wxBitmap>(rgb);
    if (!bitmap->IsOk())
        return nullptr;
    return bitmap;
}

void DrawVexImage(const VexImage& image, wxDC& dc, const IntRect& area)
{
    const DrawRegion region = ChooseDrawRegion(image.GetWidth(), image.GetHeight(), area);
    if (!region.draw || !image.HasPixels())
        return;
    // A view of the part to draw; it never outlives this call.
    VexImage part;
    part.ViewRect(image, region.rect.x, region.rect.y, region.rect.width, region.rect.height);
    std::unique_ptr<wxBitmap> bitmap = ConvertRowsToBitmap(part);
    if (!bitmap)
        return;
    wxMemoryDC memory;
    memory.SelectObject(*bitmap);
    // The source offset is 0, 0 because the bitmap begins at the region's corner.
    dc.Blit(region.rect.x, region.rect.y, region.rect.width, region.rect.height, &memory, 0, 0, wxCOPY,
            false);
    // Takes the bitmap out of the memory DC before the bitmap is destroyed.
    memory.SelectObject(wxNullBitmap);
}

uint32_t GetRandomSeed()
{
    return static_cast<uint32_t>(std::clock()) ^ 0x9E3779B9u;
}

void SetBusyHook(BusyHook hook)
{
    g_busyHook = hook;
}

BusyHook GetBusyHook()
{
    return g_busyHook;
}

}  // namespace vex
