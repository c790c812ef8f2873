#pragma once
// The grey checkerboard the preview shows where there is no picture: outside
// the output, behind transparent output, and while there is nothing to show.
//
// Squares of 8 x 8 pixels in the image's own coordinates; the square at (0, 0)
// is 184 grey, its neighbours 240 grey. Images of four bytes a pixel get a
// gentle darkening from top to bottom; three-byte images (all of the
// navigator's) stay flat; other pixel sizes are left alone.
#include "vex/geometry.h"

namespace vex {
class VexImage;
}

// Fills the part of rect that lies inside the image.
void FillChecker(vex::VexImage& image, const vex::IntRect& rect);
// Fills everything of the image outside rect.
void FillCheckerAround(vex::VexImage& image, const vex::IntRect& rect);
void FillCheckerAll(vex::VexImage& image);
