/*
 * Table-driven check of ChooseDrawRegion, which for an image size and a requested area decides
 * whether anything is drawn and which rectangle of the image is converted. Each RegionCase row
 * holds the inputs and the expected answer. PrintTo shows a row's inputs in test listings, and the
 * row's text becomes the test name through CaseName.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "case_names.h"
#include "vex/drawwindow.h"

namespace {

using vex::IntRect;

struct RegionCase {
    const char* what;
    int width, height;
    IntRect area;
    bool draw;
    IntRect drawn;
};

// The row's input, shown next to its name in test listings.
void PrintTo(const RegionCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << " image, area (" << c.area.x << ", " << c.area.y << ", "
         << c.area.width << ", " << c.area.height << ")";
}

class ChooseDrawRegionTest : public testing::TestWithParam<RegionCase> {};

TEST_P(ChooseDrawRegionTest, PicksWhatToConvert)
{
    const RegionCase& c = GetParam();
    const vex::DrawRegion region = vex::ChooseDrawRegion(c.width, c.height, c.area);
    EXPECT_EQ(region.draw, c.draw);
    // Only a region that is drawn has a meaningful rect, so the rect is compared just then.
    if (c.draw) {
        EXPECT_EQ(region.rect, c.drawn);
    }
}

// The rows pin the rule after clipping to the image: integer image pixels over area pixels of 3 or
// more keeps only the area, less draws the whole image; 10000/100 is 100, 8100/2700 is 3,
// 8100/2790 is 2 and 10000/6000 is 1.
INSTANTIATE_TEST_SUITE_P(
    Areas, ChooseDrawRegionTest,
    testing::Values(
        RegionCase{"small area: only its pixels", 100, 100, {20, 30, 10, 10}, true, {20, 30, 10, 10}},
        RegionCase{"large area: whole image", 100, 100, {0, 0, 60, 100}, true, {0, 0, 100, 100}},
        RegionCase{"a third: quotient 3 cuts", 90, 90, {0, 0, 30, 90}, true, {0, 0, 30, 90}},
        RegionCase{"just above a third: quotient 2 draws all", 90, 90, {0, 0, 31, 90}, true, {0, 0, 90, 90}},
        RegionCase{"area across the edge is clipped", 100, 100, {90, -10, 50, 20}, true, {90, 0, 10, 10}},
        RegionCase{"area outside", 100, 100, {100, 0, 10, 10}, false, {}},
        RegionCase{"empty area", 100, 100, {}, false, {}},
        RegionCase{"empty image", 0, 100, {0, 0, 10, 10}, false, {}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return vex_test::CaseName(info.param.what); });

}  // namespace
