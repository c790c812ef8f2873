/*
 * Builds the two 16 x 16 panning cursors from character masks. MakeCursor paints each character as
 * black, white or magenta, makes magenta the mask colour and puts the hotspot at (8, 8). Each
 * accessor keeps its cursor in a function-local static.
 */
#include "guicontrols/imgnav/handcursors.h"

#include <wx/image.h>

namespace {

constexpr int kSide = 16;
// The point of the hand that marks the position: the middle of the palm.
constexpr int kHotspot = 8;

// ' ' transparent, '.' black, 'X' white.
constexpr const char* kOpenHand[kSide] = {
    "       ..       ", "   .. .XX...    ", "  .XX..XX.XX.   ", "  .XX..XX.XX. . ",
    "   .XX.XX.XX..X.", "   .XX.XX.XX.XX.", " .. .XXXXXXX.XX.", ".XX..XXXXXXXXXX.",
    ".XXX.XXXXXXXXX. ", " .XXXXXXXXXXXX. ", "  .XXXXXXXXXXX. ", "  .XXXXXXXXXX.  ",
    "   .XXXXXXXXX.  ", "    .XXXXXXX.   ", "     .XXXXXX.   ", "     .XXXXXX.   ",
};
constexpr const char* kClosedHand[kSide] = {
    "                ", "                ", "       ..       ", "    ...XX...    ",
    "   .XX.XX.XX.   ", "   .XX.XX.XX... ", "  . .XXXX.XX.XX.", " .X..XXXXXXXXXX.",
    " .XX.XXXXXXXXXX.", " .XXXXXXXXXXXX. ", "  .XXXXXXXXXXX. ", "   .XXXXXXXXX.  ",
    "   .XXXXXXXXX.  ", "    .XXXXXXX.   ", "     .XXXXXX.   ", "     .XXXXXX.   ",
};

wxCursor MakeCursor(const char* const rows[kSide])
{
    wxImage image(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            switch (rows[y][x]) {
            case '.':
                image.SetRGB(x, y, 0, 0, 0);
                break;
            case 'X':
                image.SetRGB(x, y, 255, 255, 255);
                break;
            default:
                // Any character other than '.' or 'X', the space included, gets the mask colour.
                image.SetRGB(x, y, 255, 0, 255);
                break;
            }
        }
    }
    // Pixels of exactly this colour become transparent in the cursor.
    image.SetMaskColour(255, 0, 255);
    // Both coordinates use kHotspot, so the hotspot is pixel (8, 8) of the 16 x 16 image.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kHotspot);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kHotspot);
    return wxCursor(image);
}

}  // namespace

const wxCursor& OpenHandCursor()
{
    // Built on the first call and kept for the life of the program.
    static const wxCursor cursor = MakeCursor(kOpenHand);
    return cursor;
}

const wxCursor& ClosedHandCursor()
{
    static const wxCursor cursor = MakeCursor(kClosedHand);
    return cursor;
}
