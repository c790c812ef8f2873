#pragma once
// The pictures of the tool palette's buttons, drawn here at run time in the
// window colours of the system, so that no picture file has to ship.
#include <wx/bitmap.h>

enum class ToolPicture : int {
    kSelection,  // a dashed rectangle
    kPan,        // the open hand
    kCrop,
    kFlipHorizontal,
    kFlipVertical,
    kRotateLeft,
    kRotateRight,
};

// Side of every picture, in pixels.
constexpr int kToolPictureSide = 24;

// `pressed`: drawn as a pushed-in button (the "on" picture of a tool).
wxBitmap DrawToolPicture(ToolPicture picture, bool pressed);
