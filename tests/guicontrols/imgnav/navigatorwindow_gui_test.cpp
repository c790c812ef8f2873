// The navigator's windows: sizes reaching the model, scroll bars, panning
// with the mouse, and what the preview window paints.
#include <gtest/gtest.h>

#include "guicontrols/imgnav/navigatorwindows.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "navigator_gui_support.h"
#include "navigator_test_support.h"

using navtest::NavigatorFrame;

namespace {

// A navigator over an image in memory, with a clock that stands still so
// that no render starts by itself.
class StillNavigator : public wxImageNavigator {
public:
    // The label passed here is what the flags test later reads back from the status text.
    explicit StillNavigator(wxWindow* parent, int flags = 0)
        : wxImageNavigator(parent, 149, 100, nullptr, flags, wxString::FromUTF8("status"))
    {}
    // StopRender runs in this destructor because, once the base destructor starts, virtual calls
    // no longer reach this class's GetTimeMs.
    ~StillNavigator() override { StopRender(); }
    // Each reading is 0, so the difference between any two readings is 0 and no waiting period
    // measured on this clock ever elapses.
    uint32_t GetTimeMs() override { return 0; }
};

// The members are declared in this order so the event loop is built first and destroyed last. The
// window's destructor pumps events, and that needs the loop to still be active.
class NavigatorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = navtest::MakeSource(500, 400);
        nav = std::make_unique<StillNavigator>(window.frame);
        // Show returns only once the model's view size matches the preview's client size, so the
        // source is set against the real view size.
        window.Show(*nav);
        nav->SetSourceImage(source.get(), 1000, 800, true, true);
    }
    void TearDown() override { nav.reset(); }

    // The event goes straight to the preview's handler and is handled before this returns. The
    // coordinates are preview client pixels, and no real mouse is involved.
    void SendMouse(wxEventType type, int x, int y, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(leftDown);
        event.SetEventObject(nav->GetPreviewWindow());
        nav->GetPreviewWindow()->GetEventHandler()->ProcessEvent(event);
    }

    navtest::ActiveLoop loop;
    NavigatorFrame window{wxSize(500, 400)};
    std::unique_ptr<vex::VexImage> source;
    std::unique_ptr<StillNavigator> nav;
};

}  // namespace

// A size is rejected when it matches the last one, when either side is zero, or when both sides
// move by exactly one pixel. For example, from 400 x 300, a change to 401 x 300 passes but a
// change to 401 x 301 does not.
TEST(PreviewWindowSizeTest, WhichSizesReachTheModel)
{
    struct Case {
        int lastW, lastH, w, h;
        bool passes;
    };
    const Case cases[] = {
        {400, 300, 401, 301, false},  // both sides by exactly one pixel: a nudge
        {400, 300, 399, 299, false}, {400, 300, 401, 300, true}, {400, 300, 400, 302, true},
        {400, 300, 402, 301, true},  {400, 300, 0, 300, false},  {400, 300, 300, 0, false},
        {400, 300, 400, 300, false}, {0, 0, 2, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewWindow::PassesSize(c.lastW, c.lastH, c.w, c.h), c.passes)
            << c.lastW << "x" << c.lastH << " -> " << c.w << "x" << c.h;
}

// The rejected 401 x 301 still becomes the comparison base. Against it, 402 x 301 changes only the
// width, by one, so it passes.
TEST_F(NavigatorWindowTest, SizesReachTheModelAndTheLastSizeAlwaysMoves)
{
    PreviewWindow* preview = nav->GetPreviewWindow();
    preview->HandleSize(400, 300);
    preview->HandleSize(401, 301);  // ignored, but remembered
    uint32_t w = 0, h = 0;
    nav->GetViewSize(w, h);
    EXPECT_EQ(w, 400u);
    preview->HandleSize(402, 301);  // compared with 401 x 301: one side by one pixel
    nav->GetViewSize(w, h);
    EXPECT_EQ(w, 402u);
    EXPECT_EQ(h, 301u);
}

// The bars work in output pixels. The range is the output width, 1000; the thumb is the view
// width, 400; and the position is the visible left edge, 300. A thumb moved to 600 gives a centre
// of (600 + 200) / 1000 = 0.8.
TEST_F(NavigatorWindowTest, ScrollBarsFollowTheViewAndMoveTheCentre)
{
    nav->SetViewSize(400, 300);
    auto* horizontal = nav->GetHorizontalBar();
    auto* vertical = nav->GetVerticalBar();
    EXPECT_EQ(horizontal->GetRange(), 1000);
    EXPECT_EQ(horizontal->GetThumbSize(), 400);
    EXPECT_EQ(horizontal->GetPageSize(), 400);
    EXPECT_EQ(horizontal->GetThumbPosition(), 300);
    EXPECT_EQ(vertical->GetRange(), 800);
    EXPECT_EQ(vertical->GetThumbPosition(), 250);

    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, horizontal->GetId(), 600, wxHORIZONTAL);
    scroll.SetEventObject(horizontal);
    horizontal->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_NEAR(nav->GetCentre(kSpaceRelative).x, 0.8, 1e-6);
    EXPECT_NEAR(nav->GetCentre(kSpaceRelative).y, 0.5, 1e-6) << "the other axis stays";
    EXPECT_EQ(horizontal->GetThumbPosition(), 600);

    // The event's position is taken as the new top edge, so the centre becomes 100 plus half of
    // the 300-pixel view.
    wxScrollEvent down(wxEVT_SCROLL_LINEDOWN, vertical->GetId(), 100, wxVERTICAL);
    down.SetEventObject(vertical);
    vertical->GetEventHandler()->ProcessEvent(down);
    EXPECT_NEAR(nav->GetCentre(kSpaceRelative).y, (150.0 + 100.0) / 800.0, 1e-6);
}

// The preview moves against the hand, so 100 pixels right of 1000 gives 0.5 - 0.1 = 0.4. The
// release ends the drag whatever its position.
TEST_F(NavigatorWindowTest, DraggingPansAndAReleaseAnywhereEndsIt)
{
    nav->SetViewSize(400, 300);
    SendMouse(wxEVT_LEFT_DOWN, 200, 150, true);
    EXPECT_TRUE(nav->GetPreviewWindow()->HasCapture());
    EXPECT_TRUE(nav->IsDragging());
    SendMouse(wxEVT_MOTION, 300, 150, true);  // 100 pixels right on an output 1000 wide
    EXPECT_NEAR(nav->GetCentre(kSpaceRelative).x, 0.4, 1e-6);

    SendMouse(wxEVT_LEFT_UP, -200, 900, false);  // released outside the window
    EXPECT_FALSE(nav->IsDragging());
    EXPECT_FALSE(nav->GetPreviewWindow()->HasCapture());
    SendMouse(wxEVT_MOTION, 100, 150, true);
    EXPECT_NEAR(nav->GetCentre(kSpaceRelative).x, 0.4, 1e-6) << "no pan after the release";
}

TEST_F(NavigatorWindowTest, LosingTheMouseEndsTheDrag)
{
    SendMouse(wxEVT_LEFT_DOWN, 200, 150, true);
    ASSERT_TRUE(nav->IsDragging());
    // The drag ends on a lost capture with no left-up at all.
    wxMouseCaptureLostEvent lost(nav->GetPreviewWindow()->GetId());
    nav->GetPreviewWindow()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(nav->IsDragging());
}

// Other test windows share the display, so what reaches the screen is not
// read back here; the painting itself is vex::DrawVexImage's.
TEST_F(NavigatorWindowTest, ThePreviewWindowIsHandedTheViewImage)
{
    // The preview keeps a pointer to the navigator's own view image, and that pointer stays the
    // same object even after ClearSource.
    PreviewWindow* preview = nav->GetPreviewWindow();
    EXPECT_EQ(preview->GetImage(), &nav->GetViewImage());
    const wxSize client = preview->GetClientSize();
    EXPECT_EQ(nav->GetViewImage().GetWidth(), client.x);
    EXPECT_EQ(nav->GetViewImage().GetHeight(), client.y);
    nav->ClearSource();
    EXPECT_EQ(preview->GetImage(), &nav->GetViewImage()) << "the checkerboard is shown without a source";
}

TEST(NavigatorWindowFlagsTest, OverviewBoxAndStatusTextOnlyWhenAsked)
{
    navtest::ActiveLoop loop;
    NavigatorFrame window{wxSize(500, 400)};
    auto source = navtest::MakeSource(300, 200);
    {
        StillNavigator plain(window.frame, 0);
        EXPECT_EQ(plain.GetNavigationWindow(), nullptr);
        EXPECT_EQ(plain.GetStatusText(), nullptr);
        plain.SetSourceImage(source.get(), 600, 400, true, true);
        EXPECT_FALSE(plain.GetOverviewImage().HasPixels()) << "no box, no overview";
    }
    StillNavigator full(window.frame, wxImageNavigator::kWithOverviewBox | wxImageNavigator::kWithStatusText);
    ASSERT_NE(full.GetNavigationWindow(), nullptr);
    ASSERT_NE(full.GetStatusText(), nullptr);
    EXPECT_EQ(full.GetStatusText()->GetLabel(), wxString::FromUTF8("status"));
    full.SetSourceImage(source.get(), 600, 400, true, true);
    EXPECT_TRUE(full.GetOverviewImage().HasPixels());
    EXPECT_EQ(full.GetNavigationWindow()->GetImage(), &full.GetFramedOverviewImage());
}

TEST(NavigatorWindowLifeTest, ParentDestroyedFirstLeavesTheNavigatorSafe)
{
    navtest::ActiveLoop loop;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Preview"));
    auto nav = std::make_unique<StillNavigator>(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(nav->GetOuterSizer(), 1, wxEXPAND);
    // The frame is deleted at once, not through Destroy. Afterwards the navigator reports no
    // preview window and no panel, and later setters must not touch those windows.
    delete frame;  // the page goes before its preview
    EXPECT_EQ(nav->GetPreviewWindow(), nullptr);
    EXPECT_EQ(nav->GetPanel(), nullptr);
    auto source = navtest::MakeSource(30, 20);
    nav->SetViewSize(100, 100);
    nav->SetSourceImage(source.get(), 60, 40, true, true);  // no window to paint into: nothing happens
    nav.reset();
}
