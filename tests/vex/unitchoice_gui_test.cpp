// Choice controls of units: rows, defaults and the mapping between rows and codes.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <memory>

#include "vex/measureunit.h"

namespace {

using namespace vex;

// Each test gets a fresh frame as parent for its choices. Destroy in TearDown takes the frame and
// its child controls away, so no test sees another test's controls.
class UnitChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { frame_ = new wxFrame(nullptr, wxID_ANY, L"units"); }
    void TearDown() override { frame_->Destroy(); }
    wxFrame* frame_ = nullptr;
};

TEST_F(UnitChoiceTest, LengthChoiceListsTheLengthUnitsAndStartsOnInches)
{
    // A third argument of 0 gives five length rows, and 1 adds a sixth row, "percent". A new
    // choice starts on row 2, which reads back as kUnitInch.
    wxChoice* plain = CreateLengthUnitChoice(frame_, wxID_ANY, 0);
    ASSERT_EQ(plain->GetCount(), 5u);
    EXPECT_EQ(plain->GetString(0), L"mm");
    EXPECT_EQ(plain->GetString(4), L"point");
    EXPECT_EQ(plain->GetSelection(), 2);
    EXPECT_EQ(GetChoiceLengthUnit(plain), kUnitInch);

    wxChoice* withPercent = CreateLengthUnitChoice(frame_, wxID_ANY, 1);
    ASSERT_EQ(withPercent->GetCount(), 6u);
    EXPECT_EQ(withPercent->GetString(5), L"percent");
}

TEST_F(UnitChoiceTest, SelectAndReadBack)
{
    wxChoice* choice = CreateLengthUnitChoice(frame_, wxID_ANY, 1);
    SelectUnitInChoice(choice, kUnitPica, kGroupPrintLength);
    EXPECT_EQ(choice->GetSelection(), 3);
    EXPECT_EQ(GetChoiceUnit(choice, kGroupPrintLength), kUnitPica);

    // A unit from another group cannot be shown, so SelectUnitInChoice falls back to the default
    // row 2 rather than clearing the selection.
    SelectUnitInChoice(choice, kUnitDpcm, kGroupPrintLength);  // another group: the default
    EXPECT_EQ(choice->GetSelection(), 2);

    SelectUnitInChoice(choice, kUnitPrintPercent, kGroupPrintLength);
    EXPECT_EQ(GetChoiceUnit(choice, kGroupPrintLength), kUnitPrintPercent);

    // kUnitNone clears the selection to wxNOT_FOUND, and GetChoiceUnit reports that as kUnitNone.
    SelectUnitInChoice(choice, kUnitNone, kGroupPrintLength);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(GetChoiceUnit(choice, kGroupPrintLength), kUnitNone);
}

TEST_F(UnitChoiceTest, PercentWithoutARowSelectsNothing)
{
    wxChoice* choice = CreateLengthUnitChoice(frame_, wxID_ANY, 0);
    // Unlike a unit from another group, percent on a choice built without its row leaves nothing
    // selected instead of falling back to the default.
    SelectUnitInChoice(choice, kUnitPrintPercent, kGroupPrintLength);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
}

TEST_F(UnitChoiceTest, ResolutionAndPixelGroups)
{
    // The resolution group with its optional row has three entries and starts on row 0, dots per
    // inch; row 2 reads back as percent. The pixel group built with 0 has a single row.
    wxChoice* resolution = CreateUnitChoice(frame_, wxID_ANY, 1, kGroupResolution);
    ASSERT_EQ(resolution->GetCount(), 3u);
    EXPECT_EQ(resolution->GetString(0), L"dots per inch");
    EXPECT_EQ(GetChoiceUnit(resolution, kGroupResolution), kUnitDpi);
    resolution->SetSelection(2);
    EXPECT_EQ(GetChoiceUnit(resolution, kGroupResolution), kUnitResolutionPercent);

    wxChoice* pixels = CreateUnitChoice(frame_, wxID_ANY, 0, kGroupPixelSize);
    ASSERT_EQ(pixels->GetCount(), 1u);
    EXPECT_EQ(GetChoiceUnit(pixels, kGroupPixelSize), kUnitPixels);
}

}  // namespace
