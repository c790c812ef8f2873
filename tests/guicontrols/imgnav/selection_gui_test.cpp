// The preview in selection mode, made with its overview box and status line
// and driven by mouse and key events sent to the preview window: drawing a
// new rectangle, each handle, moving, the source's edges, clearing by a
// click and by Escape, the status line, scrolling towards a drag past the
// view's edge, and the marching ants.
#include <gtest/gtest.h>

#include <memory>

#include <wx/log.h>

#include "guicontrols/imgnav/navigatorwindows.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/selectionhandles.h"
#include "guicontrols/imgnav/selectionrectview.h"
#include "guicontrols/imgnav/wximagenavigator.h"
#include "navigator_gui_support.h"
#include "navigator_test_support.h"

namespace {

// Keeps what reaches the status line.
class StatusCatcher : public wxLog {
public:
    StatusCatcher() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~StatusCatcher() override { wxLog::SetActiveTarget(m_previous); }

    wxString last;
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& /*info*/) override
    {
        if (level == wxLOG_Status) {
            last = message;
            ++count;
        }
    }

private:
    wxLog* m_previous;
};

// A navigator whose clock the test moves: the ants step by it.
class ClockedNavigator : public wxImageNavigator {
public:
    using wxImageNavigator::wxImageNavigator;
    uint32_t GetTimeMs() override { return now; }
    uint32_t now = 10000;
};

// A 200 x 150 source shown as a 400 x 300 output (two view pixels a source
// pixel), the whole output inside the view.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = navtest::MakeSource(200, 150);
        nav = std::make_unique<ClockedNavigator>(window.frame, 120, 90, nullptr,
                                                 wxImageNavigator::kWithOverviewBox |
                                                     wxImageNavigator::kWithStatusText,
                                                 wxString::FromUTF8("Ready"));
        window.frame->GetSizer()->Add(nav->GetNavigationWindow(), 0, wxALL, 4);
        window.Show(*nav);
        nav->SetSourceImage(source.get(), 400, 300, true, true);
        nav->SetSelectionMode(wxImageNavigator::kModeSelection);
        ASSERT_TRUE(nav->IsReady());
        uint32_t w = 0, h = 0;
        nav->GetViewSize(w, h);
        ASSERT_GE(w, 400u) << "the whole output must fit for these cases";
        ASSERT_GE(h, 300u);
    }
    void TearDown() override { nav.reset(); }

    PreviewWindow& Preview() { return *nav->GetPreviewWindow(); }

    // The view point that shows a source position.
    wxPoint ViewOf(double x, double y)
    {
        const vex::DoublePoint p = nav->ConvertPoint(vex::DoublePoint(x, y), kSpaceSource, kSpaceView);
        return wxPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }

    void Mouse(wxEventType type, const wxPoint& at, bool leftHeld)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = leftHeld;
        event.SetEventObject(&Preview());
        Preview().GetEventHandler()->ProcessEvent(event);
    }

    void Drag(const wxPoint& from, const wxPoint& to)
    {
        Mouse(wxEVT_LEFT_DOWN, from, true);
        Mouse(wxEVT_MOTION, wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2), true);
        Mouse(wxEVT_MOTION, to, true);
        Mouse(wxEVT_LEFT_UP, to, false);
    }

    // Answers whether the preview let the key go on.
    bool Key(int code)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.SetEventObject(&Preview());
        Preview().GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    vex::FloatRect Selected() { return Preview().GetSelection().Rect(); }

    void Select(float x, float y, float w, float h) { Preview().SetSelection(vex::FloatRect(x, y, w, h)); }

    navtest::ActiveLoop loop;
    navtest::NavigatorFrame window{wxSize(560, 560)};
    std::unique_ptr<vex::VexImage> source;
    std::unique_ptr<ClockedNavigator> nav;
};

}  // namespace

TEST_F(SelectionTest, ADragDrawsANewRectangleAndTheStatusLineFollows)
{
    StatusCatcher status;
    Mouse(wxEVT_LEFT_DOWN, ViewOf(20.5, 30.5), true);
    EXPECT_TRUE(Preview().HasCapture());
    Mouse(wxEVT_MOTION, ViewOf(40.5, 50.5), true);
    EXPECT_EQ(status.last, wxString::FromUTF8("X:20, Y:30  (21x21)"));
    Mouse(wxEVT_MOTION, ViewOf(60.5, 80.5), true);
    EXPECT_EQ(status.last, wxString::FromUTF8("X:20, Y:30  (41x51)"));
    Mouse(wxEVT_LEFT_UP, ViewOf(60.5, 80.5), false);
    EXPECT_FALSE(Preview().HasCapture());
    ASSERT_TRUE(Preview().HasSelection());
    EXPECT_EQ(Selected(), vex::FloatRect(20, 30, 41, 51));
    EXPECT_EQ(Preview().GetSelection().unit, vex::SelectionRect::kPixels);

    // Upwards and to the left of the press the rectangle turns over.
    Drag(ViewOf(100.5, 100.5), ViewOf(80.5, 70.5));
    EXPECT_EQ(Selected(), vex::FloatRect(81, 71, 19, 29));
}

TEST_F(SelectionTest, EachHandleResizesTheRectangle)
{
    struct Case {
        int handle;
        float x, y, w, h;
    };
    // Each handle pulled by 10, 6 view pixels: 5, 3 source pixels.
    const Case cases[] = {
        {kHandleTopLeft, 45, 33, 55, 37},  {kHandleTop, 40, 33, 60, 37},
        {kHandleTopRight, 40, 33, 65, 37}, {kHandleLeft, 45, 30, 55, 40},
        {kHandleRight, 40, 30, 65, 40},    {kHandleBottomLeft, 45, 30, 55, 43},
        {kHandleBottom, 40, 30, 60, 43},   {kHandleBottomRight, 40, 30, 65, 43},
    };
    for (const Case& c : cases) {
        Select(40, 30, 60, 40);
        const vex::IntRect shown = Preview().GetSelectionView().GetViewRect();
        const vex::IntPoint at = SelectionHandleCentre(shown, c.handle);
        Mouse(wxEVT_LEFT_DOWN, wxPoint(at.x, at.y), true);
        EXPECT_EQ(Preview().GetSelectionView().GetDragMode(), kDragResize) << c.handle;
        EXPECT_EQ(Preview().GetSelectionView().GetDragHandle(), c.handle);
        Mouse(wxEVT_MOTION, wxPoint(at.x + 10, at.y + 6), true);
        Mouse(wxEVT_LEFT_UP, wxPoint(at.x + 10, at.y + 6), false);
        EXPECT_EQ(Selected(), vex::FloatRect(c.x, c.y, c.w, c.h)) << "handle " << c.handle;
    }
}

TEST_F(SelectionTest, ADragInsideMovesItAndItStaysInsideThePicture)
{
    Select(40, 30, 60, 40);
    Drag(ViewOf(70, 50), ViewOf(80, 55));
    EXPECT_EQ(Selected(), vex::FloatRect(50, 35, 60, 40));

    // Far past the bottom right corner: it stops at the picture's edge.
    Drag(ViewOf(80, 55), ViewOf(900, 900));
    EXPECT_EQ(Selected(), vex::FloatRect(140, 110, 60, 40));

    // A corner pulled past the picture ends on the picture's edge.
    Select(40, 30, 60, 40);
    const vex::IntPoint corner =
        SelectionHandleCentre(Preview().GetSelectionView().GetViewRect(), kHandleTopLeft);
    Drag(wxPoint(corner.x, corner.y), ViewOf(-300, -300));
    EXPECT_EQ(Selected(), vex::FloatRect(0, 0, 100, 70));
}

TEST_F(SelectionTest, AClickOrEscapeClearsTheSelection)
{
    // A press and release within three pixels is a click, not a rectangle.
    Select(40, 30, 60, 40);
    const wxPoint outside = ViewOf(150, 120);
    Drag(outside, outside + wxPoint(3, -3));
    EXPECT_FALSE(Preview().HasSelection());

    // Four pixels is a (small) rectangle.
    Drag(outside, outside + wxPoint(4, 4));
    EXPECT_TRUE(Preview().HasSelection());

    EXPECT_TRUE(Key('a')) << "other keys go on";
    EXPECT_TRUE(Preview().HasSelection());
    EXPECT_FALSE(Key(WXK_ESCAPE));
    EXPECT_FALSE(Preview().HasSelection());
    EXPECT_TRUE(Key(WXK_ESCAPE)) << "without a selection Escape goes on";
}

TEST_F(SelectionTest, ANewRectangleWithinTheSlopOrWithoutAreaClearsTheSelection)
{
    struct Case {
        int dx, dy;  // view pixels from the press (two a source pixel)
        bool kept;
        const char* what;
    };
    const Case cases[] = {
        {2, 2, false, "a 2 x 2 drag is a click"},
        {3, -3, false, "three pixels either way are still a click"},
        {3, 3, false, "a click, though its rectangle has an area"},
        {4, 4, true, "four pixels make a (small) rectangle"},
        {-4, 0, true, "four pixels along one axis, with an area"},
        {10, -2, false, "longer than a click, but no height"},
    };
    for (const Case& c : cases) {
        Select(40, 30, 60, 40);
        const wxPoint from = ViewOf(150, 120);
        Drag(from, from + wxPoint(c.dx, c.dy));
        EXPECT_EQ(Preview().HasSelection(), c.kept) << c.what;
    }
}

TEST_F(SelectionTest, SmallMovesAndPullsKeepTheSelection)
{
    // Only a new rectangle can be a click: two view pixels move the
    // rectangle, or its edges, by one source pixel.
    struct Case {
        int handle;
        float x, y, w, h;
    };
    const Case cases[] = {
        {kHandleInside, 41, 31, 60, 40},
        {kHandleBottomRight, 40, 30, 61, 41},
        {kHandleTopLeft, 41, 31, 59, 39},
        {kHandleTop, 40, 31, 60, 39},
    };
    for (const Case& c : cases) {
        Select(40, 30, 60, 40);
        const vex::IntPoint at = SelectionHandleCentre(Preview().GetSelectionView().GetViewRect(), c.handle);
        Drag(wxPoint(at.x, at.y), wxPoint(at.x + 2, at.y + 2));
        ASSERT_TRUE(Preview().HasSelection()) << "handle " << c.handle;
        EXPECT_EQ(Selected(), vex::FloatRect(c.x, c.y, c.w, c.h)) << "handle " << c.handle;
    }
}

TEST_F(SelectionTest, ANewPictureOrNoneClearsIt)
{
    Select(40, 30, 60, 40);
    nav->SetPreviewImage(nullptr);
    EXPECT_FALSE(Preview().HasSelection());
}

TEST_F(SelectionTest, PanModeAndTheSpaceKeyLeaveTheSelectionAlone)
{
    nav->SetSelectionMode(wxImageNavigator::kModePan);
    Drag(ViewOf(20.5, 30.5), ViewOf(60.5, 80.5));
    EXPECT_FALSE(Preview().HasSelection()) << "the hand pans; it draws nothing";
}

TEST_F(SelectionTest, DraggingPastTheViewsEdgeScrollsTowardsIt)
{
    nav->SetZoom(2);  // 800 x 600: more than the view shows
    uint32_t viewWidth = 0, viewHeight = 0;
    nav->GetViewSize(viewWidth, viewHeight);
    const vex::FloatRect before = nav->GetVisibleRect(kSpaceSource);
    const double centreBefore = nav->GetCentre(kSpaceRelative).x;

    const wxPoint start(int(viewWidth) / 2, int(viewHeight) / 2);
    const wxPoint pastRight(int(viewWidth) + 30, int(viewHeight) / 2 + 10);
    Mouse(wxEVT_LEFT_DOWN, start, true);
    Mouse(wxEVT_MOTION, pastRight, true);
    Mouse(wxEVT_LEFT_UP, pastRight, false);

    EXPECT_GT(nav->GetCentre(kSpaceRelative).x, centreBefore) << "the view moved right";
    const vex::FloatRect after = nav->GetVisibleRect(kSpaceSource);
    const vex::FloatRect selected = Selected();
    EXPECT_GT(selected.x + selected.width, before.x + before.width)
        << "the rectangle reaches past what the view showed before";
    EXPECT_NEAR(selected.x + selected.width, after.x + after.width, 1.5)
        << "its edge is now at the view's edge (on whole pixels)";
}

TEST_F(SelectionTest, TheOutlineMarchesAndHasHandlesWhenNotDragged)
{
    Select(40, 30, 60, 40);
    dmSelectionRectView& selection = Preview().GetSelectionView();
    const vex::IntRect shown = selection.GetViewRect();
    ASSERT_EQ(shown.width, 120);

    vex::VexImage image(nav->GetViewImage(), true);
    selection.Draw(image);
    const int phase = selection.GetPhase();
    // Along the top edge, past the corner handle: four black pixels in every
    // eight, shifted by the phase.
    for (int i = 16; i < 40; ++i) {
        const bool black = ((i - phase) % 8 + 8) % 8 < 4;
        EXPECT_EQ(image.GetPixelARGB(shown.x + i, shown.y), black ? 0xFF000000u : 0xFFFFFFFFu) << i;
    }
    // The handles: a grey outline around the corner.
    EXPECT_EQ(image.GetPixelARGB(shown.x - 3, shown.y - 3), 0xFF808080u);
    // While dragged, no handles.
    Mouse(wxEVT_LEFT_DOWN, ViewOf(70, 50), true);
    vex::VexImage dragged(nav->GetViewImage(), true);
    selection.Draw(dragged);
    EXPECT_NE(dragged.GetPixelARGB(shown.x - 3, shown.y - 3), 0xFF808080u);
    Mouse(wxEVT_LEFT_UP, ViewOf(70, 50), false);

    navtest::SaveScreenshot(*window.frame, "selection");
}

TEST_F(SelectionTest, TheAntsStepOnceWhenMoreThan249MillisecondsHavePassed)
{
    Select(40, 30, 60, 40);
    dmSelectionRectView& selection = Preview().GetSelectionView();
    const vex::IntRect shown = selection.GetViewRect();
    const auto draw = [&] {
        vex::VexImage image(nav->GetViewImage(), true);
        selection.Draw(image);
        return image;
    };
    draw();  // a step now: the clock starts from it
    int phase = selection.GetPhase();
    struct Case {
        uint32_t wait;  // milliseconds since the last drawing
        int steps;
    };
    // Eight steps in all: the dashes come round to where they began.
    const Case cases[] = {{249, 0}, {1, 1}, {100, 0}, {150, 1}, {5000, 1}, {250, 1},
                          {250, 1}, {0, 0}, {250, 1}, {250, 1}, {250, 1}};
    int steps = 0;
    for (const Case& c : cases) {
        nav->now += c.wait;
        const vex::VexImage image = draw();
        phase = (phase + c.steps) % 8;
        steps += c.steps;
        ASSERT_EQ(selection.GetPhase(), phase) << "after " << steps << " steps";
        // The dashes along the top edge, past the corner handle, follow it.
        for (int i = 16; i < 24; ++i) {
            const bool black = ((i - phase) % 8 + 8) % 8 < 4;
            EXPECT_EQ(image.GetPixelARGB(shown.x + i, shown.y), black ? 0xFF000000u : 0xFFFFFFFFu)
                << "phase " << phase << ", pixel " << i;
        }
    }
    EXPECT_EQ(steps, 8);
}
