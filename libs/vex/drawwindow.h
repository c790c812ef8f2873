#pragma once
// Putting a VexImage on the screen, 1:1 at the image's own coordinates.
#include <cstdint>
#include <memory>

#include "vex/geometry.h"

class wxBitmap;
class wxDC;

namespace vex {

class VexImage;

// What to draw of an image for a repaint area: nothing, the whole image at
// (0, 0), or only the part inside the area at its own position.
struct DrawRegion {
    bool draw = false;
    IntRect rect;  // the part of the image to draw, at this position
};

// Converting and blitting the whole image is cheaper than cutting it until the
// area shows less than about a third of it, so only then is just the part
// inside the area drawn.
DrawRegion ChooseDrawRegion(int imageWidth, int imageHeight, const IntRect& area);

// Draws the part of the image inside `area` (device coordinates = image
// coordinates). Meant for images of ids 19, 21 and 22; others are converted
// pixel by pixel.
void DrawVexImage(const VexImage& image, wxDC& dc, const IntRect& area);

// A bitmap of the image's size holding its pixels; null when the image has
// none or the bitmap cannot be made.
std::unique_ptr<wxBitmap> ConvertRowsToBitmap(const VexImage& image);

// A seed for a pseudo-random generator, from the process clock.
uint32_t GetRandomSeed();

// The application's busy on/off callback; stored for the application, not read
// by the library.
using BusyHook = void (*)(bool busy);
void SetBusyHook(BusyHook hook);
BusyHook GetBusyHook();

}  // namespace vex
