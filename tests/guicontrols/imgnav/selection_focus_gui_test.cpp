// The selection under real mouse and keyboard input (xdotool on the test's
// X display): a drag with the left button draws the rectangle, a drag on a
// handle resizes it, Escape clears it, and a drag with Space held pans.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../gui_driver.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/selectionhandles.h"
#include "guicontrols/imgnav/selectionrectview.h"
#include "guicontrols/imgnav/wximagenavigator.h"
#include "navigator_gui_support.h"
#include "navigator_test_support.h"

namespace {

using gui_driver::WaitFor;

class SelectionFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.frame->SetTitle(gui_driver::UniqueTitle(L"Selection focus test"));
        source = navtest::MakeSource(200, 150);
        nav = std::make_unique<wxImageNavigator>(window.frame, 0, 0, nullptr, 0, wxString());
        window.Show(*nav);
        nav->SetSourceImage(source.get(), 400, 300, true, true);
        nav->SetSelectionMode(wxImageNavigator::kModeSelection);
        ASSERT_TRUE(nav->IsReady());
        ASSERT_TRUE(WaitFor([this] { return window.frame->IsShownOnScreen(); }));
        ASSERT_TRUE(gui_driver::FocusTopLevel(*window.frame));
        Preview().Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            lastMotion = event.GetPosition();
            event.Skip();
        });
        EnterPreview();
    }
    void TearDown() override { nav.reset(); }

    PreviewWindow& Preview() { return *nav->GetPreviewWindow(); }

    // The screen point that shows a source position.
    wxPoint ScreenOf(double x, double y)
    {
        const vex::DoublePoint p = nav->ConvertPoint(vex::DoublePoint(x, y), kSpaceSource, kSpaceView);
        return Preview().ClientToScreen(wxPoint(int(std::lround(p.x)), int(std::lround(p.y))));
    }

    // A press, a move in two steps and a release with the left button, each
    // step once the preview has handled the one before.
    void Drag(const wxPoint& from, const wxPoint& to)
    {
        MoveTo(from);
        ASSERT_TRUE(gui_driver::Xdotool("mousedown 1"));
        ASSERT_TRUE(WaitFor([this] { return Preview().GetSelectionView().IsDragging(); }));
        MoveTo(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        MoveTo(to);
        ASSERT_TRUE(gui_driver::Xdotool("mouseup 1"));
        ASSERT_TRUE(WaitFor([this] { return !Preview().GetSelectionView().IsDragging(); }));
    }

    void MoveTo(const wxPoint& screenPoint)
    {
        ASSERT_TRUE(gui_driver::Xdotool("mousemove --sync " + gui_driver::Coordinates(screenPoint)));
        const wxPoint client = Preview().ScreenToClient(screenPoint);
        ASSERT_TRUE(WaitFor([&] { return lastMotion == client; }));
    }

    // The pointer's first move into a window arrives as its entering the
    // window, not as a motion: it is moved in until the preview hears one.
    void EnterPreview()
    {
        const wxPoint inside = Preview().ClientToScreen(wxPoint(5, 5));
        for (int step = 0; step < 10 && lastMotion.x < 0; ++step) {
            ASSERT_TRUE(gui_driver::Xdotool("mousemove --sync " +
                                            gui_driver::Coordinates(inside + wxPoint(step, 0))));
            WaitFor([this] { return lastMotion.x >= 0; }, std::chrono::seconds(2));
        }
        ASSERT_GE(lastMotion.x, 0) << "the preview hears the mouse";
    }

    // Presses the left button at `from`, moves to `to` and lets go, each
    // step once the preview has handled the one before; for a drag that
    // pans (a pan captures the mouse, as a selection drag does).
    void PanDrag(const wxPoint& from, const wxPoint& to)
    {
        MoveTo(from);
        ASSERT_TRUE(gui_driver::Xdotool("mousedown 1"));
        ASSERT_TRUE(WaitFor([this] { return Preview().HasCapture(); }));
        MoveTo(to);
        ASSERT_TRUE(gui_driver::Xdotool("mouseup 1"));
        ASSERT_TRUE(WaitFor([this] { return !Preview().HasCapture(); }));
    }

    navtest::ActiveLoop loop;
    navtest::NavigatorFrame window{wxSize(480, 400)};
    std::unique_ptr<vex::VexImage> source;
    std::unique_ptr<wxImageNavigator> nav;
    wxPoint lastMotion{-1, -1};
};

}  // namespace

TEST_F(SelectionFocusTest, ARealDragDrawsAndResizesAndEscapeClears)
{
    Drag(ScreenOf(20.5, 30.5), ScreenOf(60.5, 80.5));
    EXPECT_EQ(Preview().GetSelection().Rect(), vex::FloatRect(20, 30, 41, 51));
    EXPECT_FALSE(Preview().HasCapture());

    // The bottom right handle, pulled 10 source pixels further.
    const vex::IntPoint corner =
        SelectionHandleCentre(Preview().GetSelectionView().GetViewRect(), kHandleBottomRight);
    const wxPoint from = Preview().ClientToScreen(wxPoint(corner.x, corner.y));
    Drag(from, from + wxPoint(20, 20));
    EXPECT_EQ(Preview().GetSelection().Rect(), vex::FloatRect(20, 30, 51, 61));

    // The press gave the preview the keyboard focus: Escape reaches it.
    ASSERT_TRUE(gui_driver::Keys("Escape"));
    EXPECT_TRUE(WaitFor([this] { return !Preview().HasSelection(); }));
}

TEST_F(SelectionFocusTest, ADragWithSpaceHeldPansAndLeavesTheSelectionAlone)
{
    nav->SetZoom(2);  // 800 x 600: more than the view shows
    const vex::FloatRect selected(20, 30, 40, 50);
    Preview().SetSelection(selected);
    const vex::FloatPoint centreBefore = nav->GetCentre(kSpaceRelative);

    // Space stays down until the test lets it go, however it ends: a key
    // left held would reach every later test on the display.
    struct SpaceHeld {
        SpaceHeld() { held = gui_driver::Xdotool("keydown space"); }
        ~SpaceHeld() { gui_driver::Xdotool("keyup space"); }
        bool held = false;
    } space;
    ASSERT_TRUE(space.held);
    ASSERT_TRUE(WaitFor([] { return wxGetKeyState(WXK_SPACE); }));

    const wxPoint from = Preview().ClientToScreen(wxPoint(300, 250));
    PanDrag(from, from + wxPoint(-60, -40));

    // The picture followed the hand: the view now shows more to the right
    // and further down.
    EXPECT_GT(nav->GetCentre(kSpaceRelative).x, centreBefore.x);
    EXPECT_GT(nav->GetCentre(kSpaceRelative).y, centreBefore.y);
    EXPECT_FALSE(Preview().GetSelectionView().IsDragging());
    ASSERT_TRUE(Preview().HasSelection());
    EXPECT_EQ(Preview().GetSelection().Rect(), selected);
}
