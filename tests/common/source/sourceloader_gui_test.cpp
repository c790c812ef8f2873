// The decode progress dialog, which exists only on the GUI thread of a GUI
// process, where the decode runs on a thread of its own. The decoder waits at
// a gate the test opens (gated_codec.h); the clock is replaced so that
// seconds pass between the GUI thread's turns as the test wants.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/progdlg.h>

#include "common/source/sourceimage.h"
#include "common/source/sourceloader.h"
#include "../gated_codec.h"
#include "../source_test_support.h"
#include "guicontrols/gui_driver.h"
#include "support/test_helpers.h"

namespace {

using gated_codec::TheGate;
using sourcetest::SourceTest;

constexpr int kRows = 40;

// The dialog's value once the decode stands before row y.
int BarAt(int y)
{
    return static_cast<int>(32000 * (static_cast<float>(y) / static_cast<float>(kRows)));
}

class LoadProgressGuiTest : public SourceTest {
protected:
    static void SetUpTestSuite()
    {
        // First, so that no other codec's probe takes its files.
        RegisterCodec(&gated_codec::CreateGatedCodec);
        SourceTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        SourceTest::SetUp();
        TheGate().Reset();
        path = dir.file("progress.gate");
        gated_codec::WriteImage(path, 8, kRows, sourcetest::UniqueColour);
    }
    void TearDown() override
    {
        SetLoadProgressClock(nullptr);
        SetLoadWaitHook(nullptr);
        TheGate().OpenFully();
        SourceTest::TearDown();
    }
    // The clock reads `start` when the decode begins and `step` more at
    // every turn of the GUI thread's wait.
    void UseClock(double start, double step)
    {
        now = start - step;
        SetLoadProgressClock([this, step] { return now += step; });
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
    bool LoadRecord(SourceImage& record) { return record.Load(vex::PixelFormat(vex::kPixelBGR8)); }

    testing_support::TempDir dir;
    std::string path;
    double now = 0;
};

TEST_F(LoadProgressGuiTest, TheDialogShowsAtTheFirstWholeSecondAndMovesAtMostOnceASecond)
{
    // A quarter second a turn, from 0.6: the turn that reads 1.1 has passed
    // the first whole second. Each turn lets the decode on by one row.
    UseClock(0.6, 0.25);
    TheGate().Allow(0);
    struct Seen {
        bool dialog = false;
        int value = -1;
    };
    std::vector<Seen> turns;  // as each turn found the dialog the turn before left
    int turn = 0;
    SetLoadWaitHook([&] {
        ++turn;
        Seen seen;
        if (wxProgressDialog* dialog = GetLoadProgressDialog()) {
            seen.dialog = true;
            seen.value = dialog->GetValue();
        }
        turns.push_back(seen);
        TheGate().Allow(turn);
        if (turn < kRows)
            TheGate().WaitUntilAt(turn);
    });
    vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    EXPECT_NE(LoadVexImage(file.get(), wxString()), nullptr);
    EXPECT_EQ(GetLoadProgressDialog(), nullptr);

    // turns[t] is what turn t left. Turn 2 (1.1) made the dialog and turn 3
    // (1.35) gave it its first value, the decode's place then; then turns 6
    // (2.1), 10 (3.1), ... moved it, once in each second.
    ASSERT_GE(turns.size(), static_cast<size_t>(kRows));
    EXPECT_FALSE(turns[1].dialog);
    EXPECT_TRUE(turns[2].dialog);
    EXPECT_EQ(turns[3].value, BarAt(3));
    std::vector<int> movedAt;
    for (size_t t = 4; t < turns.size(); ++t)
        if (turns[t].value != turns[t - 1].value)
            movedAt.push_back(static_cast<int>(t));
    ASSERT_GE(movedAt.size(), 5u);
    for (size_t i = 0; i < movedAt.size(); ++i) {
        EXPECT_EQ(movedAt[i], 6 + 4 * static_cast<int>(i)) << i;
        EXPECT_EQ(turns[static_cast<size_t>(movedAt[i])].value, BarAt(movedAt[i])) << i;
    }
}

TEST_F(LoadProgressGuiTest, ALoadThatEndsBeforeTheNextWholeSecondShowsNothing)
{
    // Many turns, but all within the second the decode began in.
    UseClock(0.2, 0.001);
    TheGate().Allow(1);
    int turns = 0;
    bool seen = false;
    SetLoadWaitHook([&] {
        seen = seen || GetLoadProgressDialog() != nullptr;
        if (++turns == 50)
            TheGate().OpenFully();
    });
    vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    EXPECT_NE(LoadVexImage(file.get(), wxString()), nullptr);
    EXPECT_GE(turns, 50);
    EXPECT_FALSE(seen);
}

// Cancel while the decoder is busy, in its rows or while it is opened (as an
// interlaced PNG is decoded whole then): the decode stops at the codec's next
// read, nothing is kept, and nothing is said, for the user asked for it.
TEST_F(LoadProgressGuiTest, CancelStopsTheDecodeLeavesNoImageAndSaysNothing)
{
    for (const int32_t heldAt : {2, -1}) {
        SCOPED_TRACE(heldAt);
        ReleasePixelCaches();
        TheGate().Reset();
        TheGate().Allow(heldAt);
        UseClock(0.5, 1.0);
        bool pressed = false, gone = false;
        SetLoadWaitHook([&] {
            wxProgressDialog* dialog = GetLoadProgressDialog();
            if (!pressed && dialog != nullptr && TheGate().WaitsAt(heldAt)) {
                PressCancel(*dialog);
                pressed = true;
            } else if (pressed && !gone && dialog == nullptr) {
                // The dialog went at once; the decode still stands at the gate.
                gone = TheGate().WaitsAt(heldAt);
                TheGate().OpenFully();
            }
        });
        SourceImage record(wxString::FromUTF8(path), wxString());
        ASSERT_TRUE(record.HasFile());
        sourcetest::LogCapture log;
        EXPECT_FALSE(LoadRecord(record));
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(gone);
        EXPECT_EQ(TheGate().RowsRead(), std::max(heldAt, 0)) << "a row was read after Cancel";
        EXPECT_EQ(GetLoadProgressDialog(), nullptr);
        EXPECT_EQ(GetDecodedImageCache().GetCount(), 0u);
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();

        // Not cancelled the next time.
        SetLoadWaitHook(nullptr);
        EXPECT_TRUE(LoadRecord(record));
    }
}

// While the GUI thread waits, a paint may ask for the image being decoded:
// it must be told the image is not there, and draw nothing.
TEST_F(LoadProgressGuiTest, PaintDuringTheDecodeDrawsNothing)
{
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());
    vex::VexImage target(8, kRows, vex::PixelFormat(vex::kPixelBGR8));
    std::memset(target.GetFirstRow(), 0x55, static_cast<size_t>(target.GetStride()) * kRows);
    int nestedLoads = 0, nestedSucceeded = 0;
    TheGate().Allow(5);
    SetLoadWaitHook([&] {
        SourceImage painter(record);
        ++nestedLoads;
        if (painter.Load(vex::PixelFormat(vex::kPixelBGR8)))
            ++nestedSucceeded;
        painter.Draw(vex::IntRect(0, 0, 8, kRows), target, 0, 0, 0);
        if (nestedLoads == 10)
            TheGate().OpenFully();
    });
    EXPECT_TRUE(LoadRecord(record));
    EXPECT_GE(nestedLoads, 10);
    EXPECT_EQ(nestedSucceeded, 0);
    EXPECT_EQ(target.GetRow(kRows - 1)[23], 0x55);

    // A paint on the very record being loaded, asking for another format,
    // is refused and leaves the format the decode's caller asked for.
    ReleasePixelCaches();
    TheGate().Reset();
    TheGate().Allow(5);
    bool nestedOnRecord = true;
    int turns = 0;
    SetLoadWaitHook([&] {
        nestedOnRecord = nestedOnRecord && record.Load(vex::PixelFormat(vex::kPixelBGRA8));
        if (++turns == 3)
            TheGate().OpenFully();
    });
    EXPECT_TRUE(record.Load(vex::PixelFormat(vex::kPixelGrey8)));
    EXPECT_FALSE(nestedOnRecord);
    EXPECT_EQ(record.GetCurrentDisplayFormat(), vex::PixelFormat(vex::kPixelGrey8));
    EXPECT_EQ(GetLineCache().GetFormat(), vex::PixelFormat(vex::kPixelGrey8));
    EXPECT_TRUE(record.OwnsLineCache());

    // Once loaded, the same paint draws.
    SetLoadWaitHook(nullptr);
    record.Draw(vex::IntRect(0, 0, 8, kRows), target, 0, 0, 0);
    EXPECT_EQ(target.GetRow(kRows - 1)[21], static_cast<uint8_t>(sourcetest::UniqueColour(7, kRows - 1)));
}

// The windows repaint while a decode holds the GUI thread, before any
// dialog shows.
TEST_F(LoadProgressGuiTest, WindowsRepaintWhileTheDecodeRuns)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"Repaint", wxPoint(40, 40), wxSize(200, 150));
    auto* panel = new wxPanel(frame);
    int paints = 0;
    panel->Bind(wxEVT_PAINT, [&paints, panel](wxPaintEvent&) {
        wxPaintDC dc(panel);
        ++paints;
    });
    frame->Show();
    ASSERT_TRUE(gui_driver::WaitFor([&paints] { return paints > 0; }));

    UseClock(0.1, 0.0);  // no dialog: it is the windows that must paint
    TheGate().Allow(1);
    int paintsBefore = -1, turns = 0;
    bool paintedWhileHeld = false;
    SetLoadWaitHook([&] {
        ++turns;
        if (paintsBefore < 0) {
            paintsBefore = paints;
            panel->Refresh();
        } else if (paints > paintsBefore || turns == 1500) {
            // A bound on the turns only ends a failed test.
            paintedWhileHeld = paints > paintsBefore && TheGate().WaitsAt(1);
            TheGate().OpenFully();
        }
    });
    SourceImage record(wxString::FromUTF8(path), wxString());
    EXPECT_TRUE(LoadRecord(record));
    EXPECT_TRUE(paintedWhileHeld);
    frame->Destroy();
}

}  // namespace
