#pragma once
// The picture at the left of the wizard's pages, 160 x 320 pixels.
#include <wx/bitmap.h>

wxBitmap CreateSidePicture();
