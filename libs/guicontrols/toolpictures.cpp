/*
 * Paints each tool picture into a square bitmap filled with the system button-face colour. A
 * pressed picture gets a darker fill and a frame in the shadow colour. DrawToolPicture picks the
 * drawer by the enum. The vertical flip reuses the horizontal one by turning the finished bitmap,
 * and the two rotations share one drawer with a direction flag.
 */
#include "guicontrols/toolpictures.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace {

constexpr int kSide = kToolPictureSide;

void DrawSelectionPicture(wxDC& dc)
{
    // Marching ants: two black pixels, two white, around a rectangle.
    const int left = 3, top = 5, right = 20, bottom = 18;
    // The counter i runs on across all four edges, so the two-on, two-off pattern continues around
    // the corners: pixels 0 and 1 are black, 2 and 3 white, 4 and 5 black again.
    int i = 0;
    const auto ant = [&](int x, int y) {
        dc.SetPen((i++ / 2) % 2 == 0 ? *wxBLACK_PEN : *wxWHITE_PEN);
        dc.DrawPoint(x, y);
    };
    // Each edge stops one pixel short of its end corner and the next edge starts there, so every
    // corner is drawn once.
    for (int x = left; x < right; ++x)
        ant(x, top);
    for (int y = top; y < bottom; ++y)
        ant(right, y);
    for (int x = right; x > left; --x)
        ant(x, bottom);
    for (int y = bottom; y > top; --y)
        ant(left, y);
}

void DrawPanPicture(wxDC& dc)
{
    // A palm with four fingers and a thumb.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    for (int finger = 0; finger < 4; ++finger)
        dc.DrawRoundedRectangle(7 + finger * 3, 4 + (finger % 3 == 0 ? 2 : 0), 3, 10, 1);
    dc.DrawRoundedRectangle(4, 11, 4, 6, 1);
    // The palm is drawn last with a white fill, which hides the lower ends of the fingers and the
    // thumb.
    dc.DrawRoundedRectangle(7, 11, 12, 9, 2);
}

void DrawCropPicture(wxDC& dc)
{
    dc.SetPen(wxPen(*wxBLACK, 2));
    // Two overlapping L shapes in a 2-pixel pen, like the corner marks of a crop frame.
    const wxPoint first[] = {{7, 3}, {7, 17}, {21, 17}};
    const wxPoint second[] = {{3, 7}, {17, 7}, {17, 21}};
    dc.DrawLines(3, first);
    dc.DrawLines(3, second);
}

// A black triangle and its white mirror image across a dotted line.
void DrawFlipPicture(wxDC& dc)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    const wxPoint left[] = {{10, 6}, {10, 18}, {3, 12}};
    dc.DrawPolygon(3, left);
    dc.SetBrush(*wxWHITE_BRUSH);
    const wxPoint right[] = {{14, 6}, {14, 18}, {21, 12}};
    dc.DrawPolygon(3, right);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc.DrawLine(12, 2, 12, 22);
}

void DrawRotatePicture(wxDC& dc, bool clockwise)
{
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Three quarters of a circle, open at the top, with an arrow head at
    // the end the turn goes to.
    dc.DrawEllipticArc(4, 5, 16, 16, clockwise ? -200 : -70, clockwise ? 110 : 380 - 120);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    if (clockwise) {
        const wxPoint head[] = {{13, 2}, {19, 6}, {13, 10}};
        dc.DrawPolygon(3, head);
    } else {
        const wxPoint head[] = {{11, 2}, {5, 6}, {11, 10}};
        dc.DrawPolygon(3, head);
    }
}

}  // namespace

wxBitmap DrawToolPicture(ToolPicture picture, bool pressed)
{
    wxBitmap bitmap(kSide, kSide);
    wxMemoryDC dc(bitmap);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // ChangeLightness below 100 darkens, so the pressed fill is a shade of the face colour.
    dc.SetBackground(wxBrush(pressed ? face.ChangeLightness(80) : face));
    dc.Clear();
    if (pressed) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, kSide, kSide);
    }
    switch (picture) {
    case ToolPicture::kSelection:
        DrawSelectionPicture(dc);
        break;
    case ToolPicture::kPan:
        DrawPanPicture(dc);
        break;
    case ToolPicture::kCrop:
        DrawCropPicture(dc);
        break;
    case ToolPicture::kFlipHorizontal:
    case ToolPicture::kFlipVertical:
        DrawFlipPicture(dc);
        break;
    case ToolPicture::kRotateLeft:
    case ToolPicture::kRotateRight:
        DrawRotatePicture(dc, picture == ToolPicture::kRotateRight);
        break;
    }
    // The bitmap is released from the memory DC before it is converted or returned.
    dc.SelectObject(wxNullBitmap);
    if (picture == ToolPicture::kFlipVertical) {
        // The horizontal flip's picture, a quarter turned.
        return wxBitmap(bitmap.ConvertToImage().Rotate90(true));
    }
    return bitmap;
}
