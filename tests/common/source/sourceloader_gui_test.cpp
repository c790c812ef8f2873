// The decode progress dialog, which exists only on the GUI thread of a GUI
// process. The clock is replaced so that seconds pass between decoded rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/progdlg.h>

#include "common/source/sourceimage.h"
#include "common/source/sourceloader.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"

namespace {

using sourcetest::SourceTest;

class LoadProgressGuiTest : public SourceTest {
protected:
    void SetUp() override
    {
        SourceTest::SetUp();
        path = dir.file("progress.bmp");
        sourcetest::WriteBmp24(path, 8, 40, sourcetest::UniqueColour);
    }
    void TearDown() override
    {
        SetLoadProgressClock(nullptr);
        SourceTest::TearDown();
    }
    // Each reading of the clock is `step` seconds after the last; `onTick`
    // runs before every reading.
    void UseClock(double step, std::function<void()> onTick = {})
    {
        SetLoadProgressClock([this, step, onTick] {
            if (onTick)
                onTick();
            return now += step;
        });
    }
    // Clicks the dialog's Cancel button.
    static void PressCancel(wxProgressDialog& dialog)
    {
        wxWindow* button = dialog.FindWindow(wxID_CANCEL);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    testing_support::TempDir dir;
    std::string path;
    double now = 0;
};

TEST_F(LoadProgressGuiTest, CancellingTheDialogLeavesNoImage)
{
    bool shown = false;
    UseClock(1.0, [&shown] {
        if (wxProgressDialog* dialog = GetLoadProgressDialog()) {
            shown = true;
            PressCancel(*dialog);
        }
    });
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    sourcetest::LogCapture log;
    EXPECT_FALSE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_TRUE(shown);
    EXPECT_EQ(GetLoadProgressDialog(), nullptr);
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 0u);
    EXPECT_TRUE(sourcetest::AnyContains(log.errors, L"Could not open file"));

    // Not cancelled the next time.
    UseClock(0.0);
    EXPECT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
}

TEST_F(LoadProgressGuiTest, DialogAppearsOnlyAfterAWholeSecond)
{
    int shownAt = -1, tick = 0, lastValue = -1;
    std::vector<int> updatedAt;  // readings at which the bar had moved
    UseClock(0.25, [&] {
        if (wxProgressDialog* dialog = GetLoadProgressDialog()) {
            if (shownAt < 0)
                shownAt = tick;
            if (lastValue >= 0 && dialog->GetValue() != lastValue)
                updatedAt.push_back(tick);
            lastValue = dialog->GetValue();
        }
        ++tick;
    });
    vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    EXPECT_NE(LoadVexImage(file.get(), wxString()), nullptr);
    // Readings: start 0.25, rows at 0.5, 0.75, 1.0, 1.25 (a whole second:
    // shown), seen by the reading after.
    EXPECT_EQ(shownAt, 5);
    EXPECT_EQ(GetLoadProgressDialog(), nullptr);
    // 40 rows of a quarter second each: the bar moves, at most once a second.
    ASSERT_GE(updatedAt.size(), 3u);
    for (size_t i = 1; i < updatedAt.size(); ++i)
        EXPECT_GE(updatedAt[i] - updatedAt[i - 1], 4) << i;

    // A load shorter than a second shows nothing.
    bool seen = false;
    UseClock(0.001, [&seen] { seen = seen || GetLoadProgressDialog() != nullptr; });
    file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    EXPECT_NE(LoadVexImage(file.get(), wxString()), nullptr);
    EXPECT_FALSE(seen);
}

// While the dialog yields, a paint may ask for the image being decoded: it
// must be told the image is not there, and draw nothing.
TEST_F(LoadProgressGuiTest, PaintDuringTheDecodeDrawsNothing)
{
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    vex::VexImage target(8, 40, vex::PixelFormat(vex::kPixelBGR8));
    std::memset(target.GetFirstRow(), 0x55, static_cast<size_t>(target.GetStride()) * 40);
    int nestedLoads = 0, nestedSucceeded = 0;
    UseClock(1.0, [&] {
        SourceImage painter(record);
        ++nestedLoads;
        if (painter.Load(vex::PixelFormat(vex::kPixelBGR8)))
            ++nestedSucceeded;
        painter.Draw(vex::IntRect(0, 0, 8, 40), target, 0, 0, 0);
    });
    EXPECT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_GT(nestedLoads, 10);
    EXPECT_EQ(nestedSucceeded, 0);
    EXPECT_EQ(target.GetRow(39)[23], 0x55);

    // A paint on the very record being loaded, asking for another format,
    // is refused and leaves the format the decode's caller asked for.
    ReleasePixelCaches();
    bool nestedOnRecord = true;
    UseClock(1.0,
             [&] { nestedOnRecord = nestedOnRecord && record.Load(vex::PixelFormat(vex::kPixelBGRA8)); });
    EXPECT_TRUE(record.Load(vex::PixelFormat(vex::kPixelGrey8)));
    EXPECT_FALSE(nestedOnRecord);
    EXPECT_EQ(record.GetCurrentDisplayFormat(), vex::PixelFormat(vex::kPixelGrey8));
    EXPECT_EQ(GetLineCache().GetFormat(), vex::PixelFormat(vex::kPixelGrey8));
    EXPECT_TRUE(record.OwnsLineCache());

    // Once loaded, the same paint draws.
    UseClock(0.0);
    record.Draw(vex::IntRect(0, 0, 8, 40), target, 0, 0, 0);
    EXPECT_EQ(target.GetRow(39)[21], static_cast<uint8_t>(sourcetest::UniqueColour(7, 39)));
}

}  // namespace
