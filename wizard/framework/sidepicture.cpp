// The wizard's side picture is drawn, not loaded: a small, blocky landscape
// and the same landscape large and smooth below it, with an arrow between
// them, on a dark blue to teal background. It says what the program does.
#include "wizard/framework/sidepicture.h"

#include <cmath>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 320;

// The landscape in a unit square: the colour at (x, y), 0..1 each.
wxColour SceneColour(double x, double y)
{
    const double sunX = 0.68;
    const double sunY = 0.34;
    const double hill = 0.62 + 0.10 * std::sin(x * 5.0 + 0.6) - 0.05 * std::sin(x * 11.0);
    if (y > hill) {
        const double depth = (y - hill) / (1.0 - hill + 1e-9);
        return wxColour(40 + int(30 * (1 - depth)), 120 + int(50 * (1 - depth)), 70);
    }
    if (std::hypot(x - sunX, y - sunY) < 0.16)
        return wxColour(255, 206, 84);
    // The sky turns from warm at the horizon to pale blue above.
    const double t = y / hill;
    return wxColour(150 + int(100 * t), 190 + int(20 * t), 235 - int(90 * t));
}

// The landscape as square blocks of `cells` x `cells`, the blocky original.
void DrawBlockyScene(wxGraphicsContext& gc, double left, double top, double size, int cells)
{
    const double cell = size / cells;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            gc.SetBrush(wxBrush(SceneColour((column + 0.5) / cells, (row + 0.5) / cells)));
            gc.DrawRectangle(left + column * cell, top + row * cell, cell + 0.5, cell + 0.5);
        }
    }
}

// The landscape drawn with smooth shapes, the enlarged result.
void DrawSmoothScene(wxGraphicsContext& gc, double left, double top, double size)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(gc.CreateLinearGradientBrush(left, top, left, top + size * 0.7, wxColour(150, 190, 235),
                                             wxColour(245, 208, 150)));
    gc.DrawRectangle(left, top, size, size);
    gc.SetBrush(wxBrush(wxColour(255, 206, 84)));
    gc.DrawEllipse(left + size * (0.68 - 0.16), top + size * (0.34 - 0.16), size * 0.32, size * 0.32);

    wxGraphicsPath hills = gc.CreatePath();
    hills.MoveToPoint(left, top + size);
    constexpr int kSteps = 40;
    for (int step = 0; step <= kSteps; ++step) {
        const double x = double(step) / kSteps;
        const double y = 0.62 + 0.10 * std::sin(x * 5.0 + 0.6) - 0.05 * std::sin(x * 11.0);
        hills.AddLineToPoint(left + x * size, top + y * size);
    }
    hills.AddLineToPoint(left + size, top + size);
    hills.CloseSubpath();
    gc.SetBrush(gc.CreateLinearGradientBrush(left, top + size * 0.55, left, top + size, wxColour(70, 170, 70),
                                             wxColour(40, 120, 70)));
    gc.FillPath(hills);

    gc.SetPen(wxPen(wxColour(255, 255, 255, 200), 2));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(left, top, size, size);
}

void DrawArrow(wxGraphicsContext& gc, double x, double top, double bottom)
{
    gc.SetPen(wxPen(wxColour(255, 255, 255, 220), 4));
    gc.StrokeLine(x, top, x, bottom - 6);
    wxGraphicsPath head = gc.CreatePath();
    head.MoveToPoint(x - 10, bottom - 12);
    head.AddLineToPoint(x, bottom);
    head.AddLineToPoint(x + 10, bottom - 12);
    head.CloseSubpath();
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(wxColour(255, 255, 255, 220)));
    gc.FillPath(head);
}

}  // namespace

wxBitmap CreateSidePicture()
{
    wxBitmap picture(kWidth, kHeight, 24);
    wxMemoryDC dc(picture);
    dc.GradientFillLinear(wxRect(0, 0, kWidth, kHeight), wxColour(26, 38, 96), wxColour(16, 124, 138),
                          wxSOUTH);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetPen(*wxTRANSPARENT_PEN);
        DrawBlockyScene(*gc, 56, 34, 48, 8);
        gc->SetPen(wxPen(wxColour(255, 255, 255, 200), 2));
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawRectangle(56, 34, 48, 48);
        DrawArrow(*gc, kWidth / 2.0, 96, 140);
        DrawSmoothScene(*gc, 16, 156, 128);
    }
    dc.SelectObject(wxNullBitmap);
    return picture;
}
