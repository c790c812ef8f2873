/*
 * Tests for ImageTransform: any rotation snaps to a quarter turn in [0, 360), crop fractions
 * become pixel rectangles kept inside the source, Reset clears the orientation and crop but keeps
 * the source size, and the hash depends only on the orientation. Each test builds a fresh
 * transform, either through TransformOf or default-constructed, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "common/source/imagetransform.h"
#include "imagecodec/imageinfo.h"

namespace {

// Initialises from a BGR8 image of the given size, so the pixel crop starts as the whole image.
ImageTransform TransformOf(int width, int height)
{
    BasicImageInfo info;
    info.Set(width, height, vex::PixelFormat(vex::kPixelBGR8), 96, 96);
    ImageTransform transform;
    transform.Init(info);
    return transform;
}

TEST(ImageTransformTest, RotationSnapsToQuarterTurns)
{
    struct Case {
        float start;
        float by;
        float angle;
        int turns;
    };
    // A turn of exactly 45 rounds upward: +45 gives 90 and -45 gives 0. Negative results wrap, so
    // 0 - 90 gives 270, and whole circles drop out: 180 + 360 stays 180.
    const Case cases[] = {
        {0, 90, 90, 1},   {0, -90, 270, 3},   {90, 90, 180, 2}, {270, 90, 0, 0},
        {0, 44, 0, 0},    {0, 46, 90, 1},     {0, 45, 90, 1},   {0, -45, 0, 0},
        {0, -46, 270, 3}, {180, 360, 180, 2}, {0, 720, 0, 0},
    };
    for (const Case& c : cases) {
        ImageTransform transform;
        // With a zero start only the second turn is applied, so those cases begin from a
        // default-constructed angle of 0.
        if (c.start != 0)
            transform.Rotate(c.start);
        transform.Rotate(c.by);
        EXPECT_EQ(transform.GetAngle(), c.angle) << c.start << " + " << c.by;
        EXPECT_EQ(transform.GetQuarterTurns(), c.turns) << c.start << " + " << c.by;
    }
}

TEST(ImageTransformTest, AngleStaysAQuarterTurn)
{
    ImageTransform transform;
    transform.Rotate(90);
    // A NAN turn leaves 90 in place; a huge turn like 1e30 must still land on a multiple of 90
    // within [0, 360).
    transform.Rotate(NAN);
    EXPECT_EQ(transform.GetAngle(), 90.0f);
    transform.Rotate(1e30f);
    EXPECT_EQ(std::fmod(transform.GetAngle(), 90.0f), 0.0f);
    EXPECT_GE(transform.GetAngle(), 0.0f);
    EXPECT_LT(transform.GetAngle(), 360.0f);
}

TEST(ImageTransformTest, FourQuarterTurnsComeBack)
{
    ImageTransform transform = TransformOf(300, 200);
    for (int i = 0; i < 4; ++i)
        transform.Rotate(90);
    EXPECT_EQ(transform.GetAngle(), 0.0f);
    // Four quarter turns restore both the angle and the unswapped 300 x 200 size.
    EXPECT_EQ(transform.GetOrientedSize(), (OrientedSize{300, 200}));
}

TEST(ImageTransformTest, InitTakesTheWholeImageAndResetKeepsTheSize)
{
    ImageTransform transform = TransformOf(300, 200);
    EXPECT_EQ(transform.GetPixelCrop(), vex::IntRect(0, 0, 300, 200));
    EXPECT_FALSE(transform.GetCropSelection().valid);
    transform.SetMirrored(true);
    transform.Rotate(90);
    transform.SetCrop(vex::FloatRect(0.5f, 0, 0.5f, 1));
    // After Reset the pixel crop reads as an empty rectangle while the selection covers the whole
    // 0..1 square; the source width set by Init survives.
    transform.Reset();
    EXPECT_FALSE(transform.IsMirrored());
    EXPECT_EQ(transform.GetAngle(), 0.0f);
    EXPECT_EQ(transform.GetPixelCrop(), vex::IntRect(0, 0, 0, 0));
    EXPECT_EQ(transform.GetCropSelection().Rect(), vex::FloatRect(0, 0, 1, 1));
    EXPECT_EQ(transform.GetSourceWidth(), 300u);
}

TEST(ImageTransformTest, CropRightHalfTurnedOnce)
{
    ImageTransform transform = TransformOf(300, 200);
    transform.SetCrop(vex::FloatRect(0.5f, 0, 0.5f, 1));
    transform.Rotate(90);
    // The crop stays in source pixels, so the right half of 300 starts at 150; rotation only swaps
    // the oriented size to 200 x 150.
    EXPECT_EQ(transform.GetPixelCrop(), vex::IntRect(150, 0, 150, 200));
    EXPECT_TRUE(transform.GetCropSelection().valid);
    EXPECT_EQ(transform.GetOrientedSize(), (OrientedSize{200, 150}));
}

// Rounding the origin and the width separately can step past the edge:
// 301 x 0.5 rounds to 151 for both.
TEST(ImageTransformTest, CropIsClampedInsideTheImage)
{
    ImageTransform odd = TransformOf(301, 101);
    odd.SetCrop(vex::FloatRect(0.5f, 0.5f, 0.5f, 0.5f));
    // The width is cut to 150 so that 151 + 150 ends at 301; likewise 51 + 50 ends at 101.
    EXPECT_EQ(odd.GetPixelCrop(), vex::IntRect(151, 51, 150, 50));

    // Whatever the selection, the crop lies inside and is at least 1 x 1.
    const float values[] = {-1.0f, -0.01f, 0.0f, 0.001f, 0.3f, 0.5f, 0.999f, 1.0f, 1.5f, 1e30f, -1e30f, NAN};
    // Widths 1 and 2 test the at-least-one-pixel rule where a fraction would round to zero.
    for (int width : {1, 2, 7, 301}) {
        ImageTransform transform = TransformOf(width, 3);
        for (float x : values) {
            for (float w : values) {
                transform.SetCrop(vex::FloatRect(x, x, w, w));
                const vex::IntRect crop = transform.GetPixelCrop();
                EXPECT_GE(crop.x, 0);
                EXPECT_GE(crop.width, 1);
                EXPECT_LE(crop.x + crop.width, width) << "x " << x << " w " << w << " of " << width;
                EXPECT_GE(crop.y, 0);
                EXPECT_GE(crop.height, 1);
                EXPECT_LE(crop.y + crop.height, 3);
            }
        }
    }
}

TEST(ImageTransformTest, HashTellsOrientationsApart)
{
    std::set<uint32_t> hashes;
    for (int mirror = 0; mirror < 2; ++mirror) {
        for (int turns = 0; turns < 4; ++turns) {
            ImageTransform transform;
            transform.SetMirrored(mirror != 0);
            transform.Rotate(90.0f * turns);
            hashes.insert(transform.Hash());
            // The index packs the orientation as 4 * mirror + quarter turns, giving 0 to 7.
            EXPECT_EQ(transform.GetOrientationIndex(), 4 * mirror + turns);
        }
    }
    EXPECT_EQ(hashes.size(), 8u);
    // Only the orientation counts: the same orientation hashes the same.
    ImageTransform a = TransformOf(10, 10), b = TransformOf(20, 30);
    a.Rotate(90);
    // -270 snaps to 90, the same orientation as a, so the hashes match despite the different
    // sizes.
    b.Rotate(-270);
    EXPECT_EQ(a.Hash(), b.Hash());
}

}  // namespace
