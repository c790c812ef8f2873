#pragma once
// How the resize document shows its source image: a crop in the file's own
// pixels, then an optional left-to-right mirror, then a number of clockwise
// quarter turns. The result is the "oriented image" that everything after the
// source record reads.
#include <cstdint>

#include "vex/geometry.h"
#include "vex/selectionrect.h"

class BasicImageInfo;

// Width and height of the oriented image.
struct OrientedSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const OrientedSize& other) const = default;
};

// One row of the orientation table. Oriented pixel (X, Y) comes from source
// pixel (sx, sy) of the crop (cx, cy, cw, ch):
//   sx = cx + a (cw - 1) + ax Y + dx X,   sy = cy + b (ch - 1) + by Y + dy X
struct OrientationStep {
    int a, b, dx, dy, ax, by;
};

class ImageTransform {
public:
    // No crop selection, no pixel crop, no mirror, angle 0, no source size.
    ImageTransform();

    // Drops crop, mirror and turns; the source size stays.
    void Reset();
    // Reset, then the whole image of the description as the crop.
    void Init(const BasicImageInfo& info);

    // 0..3 clockwise quarter turns, from the angle rounded to the nearest 90.
    int GetQuarterTurns() const;
    // Adds degrees and snaps the angle to a whole number of quarter turns.
    void Rotate(float degrees);
    // The crop, relative to the whole source image (0..1 on each axis). The
    // pixel crop always lies inside the image and is at least 1 x 1.
    void SetCrop(const vex::FloatRect& relative);
    // The pixel crop, with width and height swapped for odd quarter turns.
    OrientedSize GetOrientedSize() const;
    // Mixed into the preview key, so a turned or mirrored picture never
    // shows a preview rendered for another orientation.
    uint32_t Hash() const;

    // 4 x mirror + quarter turns: the row of OrientationTable.
    int GetOrientationIndex() const;
    static const OrientationStep& OrientationTable(int index);

    const vex::SelectionRect& GetCropSelection() const { return cropSelection_; }
    void SetCropSelection(const vex::SelectionRect& selection) { cropSelection_ = selection; }
    const vex::IntRect& GetPixelCrop() const { return pixelCrop_; }
    bool IsMirrored() const { return mirror_; }
    void SetMirrored(bool mirror) { mirror_ = mirror; }
    float GetAngle() const { return angle_; }
    uint32_t GetSourceWidth() const { return sourceWidth_; }
    uint32_t GetSourceHeight() const { return sourceHeight_; }

private:
    vex::SelectionRect cropSelection_;
    vex::IntRect pixelCrop_;
    bool mirror_ = false;
    float angle_ = 0.0f;
    uint32_t sourceWidth_ = 0;
    uint32_t sourceHeight_ = 0;
};
