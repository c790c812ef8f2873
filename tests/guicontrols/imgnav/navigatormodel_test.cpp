// The navigator's geometry: coordinate spaces, the visible rectangle, keeping
// the centre inside, the thumbnail, zoom and source changes.
#include <gtest/gtest.h>

#include <cmath>

#include "navigator_test_support.h"

using navtest::TestNavigator;

namespace {

// Output 1000 x 800 shown in a 400 x 300 view, from a 500 x 400 source,
// with a 149 x 100 overview box.
class NavigatorModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = navtest::MakeSource(500, 400);
        nav.SetOverviewSize(149, 100);
        nav.SetViewSize(400, 300);
        nav.SetSourceImage(source.get(), 1000, 800, true, true);
        ASSERT_TRUE(nav.IsReady());
    }

    std::unique_ptr<vex::VexImage> source;
    TestNavigator nav;
};

void ExpectRect(const vex::FloatRect& r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x, x, 1e-5);
    EXPECT_NEAR(r.y, y, 1e-5);
    EXPECT_NEAR(r.width, w, 1e-5);
    EXPECT_NEAR(r.height, h, 1e-5);
}

}  // namespace

TEST_F(NavigatorModelTest, PointsTravelThroughEverySpaceAndBack)
{
    nav.SetCentre(0.35, 0.6);
    const vex::DoublePoint relative[] = {{0, 0}, {1, 1}, {0.25, 0.75}, {0.5, 0.1}};
    for (const vex::DoublePoint& p : relative) {
        for (int via = kSpaceRelative; via <= kSpaceView; ++via) {
            for (int to = kSpaceRelative; to <= kSpaceView; ++to) {
                const vex::DoublePoint a = nav.ConvertPoint(p, kSpaceRelative, via);
                const vex::DoublePoint b = nav.ConvertPoint(a, via, to);
                const vex::DoublePoint back = nav.ConvertPoint(b, to, kSpaceRelative);
                EXPECT_NEAR(back.x, p.x, 1e-9) << "via " << via << " to " << to;
                EXPECT_NEAR(back.y, p.y, 1e-9) << "via " << via << " to " << to;
            }
        }
    }
}

TEST_F(NavigatorModelTest, KnownPointsInEachSpace)
{
    struct Case {
        int space;
        double x, y;
    };
    // The relative point (0.5, 0.5) at centre (0.5, 0.5).
    const Case cases[] = {
        {kSpaceSource, 250, 200},
        {kSpaceOutput, 500, 400},
        {kSpaceBox, 12 + 0.5 * 125, 0 + 0.5 * 100},  // the 500 x 400 source is 12, 0, 125, 100 in the box
        {kSpaceView, 200, 150},
    };
    for (const Case& c : cases) {
        const vex::DoublePoint p = nav.ConvertPoint(vex::DoublePoint(0.5, 0.5), kSpaceRelative, c.space);
        EXPECT_DOUBLE_EQ(p.x, c.x) << "space " << c.space;
        EXPECT_DOUBLE_EQ(p.y, c.y) << "space " << c.space;
    }
    EXPECT_EQ(nav.GetCentre(kSpaceOutput), vex::FloatPoint(500, 400));
    // Rectangles convert both corners.
    const vex::FloatRect r = nav.ConvertRect(vex::FloatRect(100, 50, 200, 100), kSpaceOutput, kSpaceSource);
    ExpectRect(r, 50, 25, 100, 50);
}

TEST(NavigatorNotReadyTest, ConversionsAndVisibleRectAreEmpty)
{
    TestNavigator nav;
    nav.SetOutputSize(1000, 800);
    EXPECT_FALSE(nav.IsReady());
    for (int to = kSpaceSource; to <= kSpaceView; ++to)
        EXPECT_EQ(nav.ConvertPoint(vex::DoublePoint(0.5, 0.5), kSpaceRelative, to), vex::DoublePoint(-1, -1));
    // The same space needs no geometry.
    EXPECT_EQ(nav.ConvertPoint(vex::DoublePoint(3, 4), kSpaceView, kSpaceView), vex::DoublePoint(3, 4));
    EXPECT_EQ(nav.GetVisibleRect(kSpaceOutput), vex::FloatRect(0, 0, 0, 0));
    nav.MarkChanged();
    EXPECT_FALSE(nav.IsChangePending()) << "changes are marked only while ready";
}

TEST_F(NavigatorModelTest, VisibleRectangleInEachSpace)
{
    ExpectRect(nav.GetVisibleRect(kSpaceRelative), 0.3, 0.3125, 0.4, 0.375);
    ExpectRect(nav.GetVisibleRect(kSpaceOutput), 300, 250, 400, 300);
    ExpectRect(nav.GetVisibleRect(kSpaceSource), 150, 125, 200, 150);
    ExpectRect(nav.GetVisibleRect(kSpaceView), 0, 0, 400, 300);

    // An output narrower than the view is shown whole on that axis.
    nav.SetOutputSize(300, 800);
    ExpectRect(nav.GetVisibleRect(kSpaceRelative), 0, 0.3125, 1, 0.375);
    ExpectRect(nav.GetVisibleRect(kSpaceView), 50, 0, 300, 300);
}

TEST_F(NavigatorModelTest, CentreIsKeptInsideTheOutput)
{
    struct Case {
        double askX, askY, wantX, wantY;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5, 0.5},    {0, 0, 0.2, 0.1875},   {1, 1, 0.8, 0.8125},
        {0.3, 0.9, 0.3, 0.8125}, {-1.5, 0.5, 0.2, 0.5}, {-1.0000001, -3, 0.2, 0.1875},
    };
    for (const Case& c : cases) {
        double x = c.askX, y = c.askY;
        nav.ClampCentre(x, y);
        EXPECT_DOUBLE_EQ(x, c.wantX) << c.askX << ", " << c.askY;
        EXPECT_DOUBLE_EQ(y, c.wantY) << c.askX << ", " << c.askY;
    }
    // Exactly -1 means "keep".
    double x = -1.0, y = -1.0;
    nav.ClampCentre(x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);

    // A centre between -2 and -1 is a real position, pulled inside like any other.
    nav.SetCentre(-1.5, -1.9);
    EXPECT_EQ(nav.GetCentre(kSpaceRelative), vex::FloatPoint(0.2, 0.1875));
}

TEST_F(NavigatorModelTest, SetCentreKeepsMinusOneAndIgnoresNoChange)
{
    nav.SetCentre(-1, 0.7);
    EXPECT_EQ(nav.GetCentre(kSpaceRelative), vex::FloatPoint(0.5, 0.7));

    const int drawn = nav.previewImagesSet;
    nav.SetCentre(0.5, 0.7);
    nav.SetCentre(0.1, 0.7);  // clamped to 0.2
    EXPECT_EQ(nav.previewImagesSet, drawn + 1);
    nav.SetCentre(0.0, 0.7);  // also clamps to 0.2: no change
    EXPECT_EQ(nav.previewImagesSet, drawn + 1);

    // An output smaller than the view keeps 0.5 on that axis.
    nav.SetOutputSize(200, 800);
    nav.SetCentre(0.9, -1);
    EXPECT_DOUBLE_EQ(nav.GetCentre(kSpaceRelative).x, 0.5);
}

TEST_F(NavigatorModelTest, ZoomIsClamped)
{
    nav.SetZoom(0);
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 0.00001);
    nav.SetZoom(1e9);
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 100000);
    nav.SetZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 0.00001);
    nav.SetZoom(2);
    ExpectRect(nav.GetVisibleRect(kSpaceOutput), 400, 325, 200, 150);
    nav.ResetView();
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 1.0);
}

TEST(NavigatorThumbnailTest, FitsTheSourceIntoTheBox)
{
    struct Case {
        int sourceW, sourceH, boxW, boxH;
        vex::IntRect want;
    };
    const Case cases[] = {
        {3000, 2000, 149, 100, {0, 0, 149, 99}},  // wide: full box width, free height 1 gives y 0
        {100, 50, 149, 100, {24, 25, 100, 50}},   // fits: centred at its own size
        {500, 400, 149, 100, {12, 0, 125, 100}},  // tall for the box: full height
        {149, 100, 149, 100, {0, 0, 149, 100}},  {500, 400, 0, 0, {0, 0, 0, 0}},  // no box
    };
    for (const Case& c : cases) {
        TestNavigator nav;
        auto source = navtest::MakeSource(c.sourceW, c.sourceH);
        nav.SetOverviewSize(uint32_t(c.boxW), uint32_t(c.boxH));
        nav.SetSourceImage(source.get(), -1, -1, true, true);
        EXPECT_EQ(nav.GetThumbnailRect(), c.want) << c.sourceW << "x" << c.sourceH;
        // The overview is the box's size, with the frame drawn into its copy.
        EXPECT_EQ(nav.GetOverviewImage().GetWidth(), c.boxW);
        EXPECT_EQ(nav.GetOverviewImage().GetHeight(), c.boxW ? c.boxH : 0);
    }
}

TEST(NavigatorThumbnailTest, FrameIsAtLeastFivePixels)
{
    // A 2 x 3 frame is drawn as a 5 x 5 white outline in a 7 x 7 black one.
    TestNavigator nav;
    auto source = navtest::MakeSource(100, 50);
    nav.SetOverviewSize(149, 100);
    nav.SetSourceImage(source.get(), -1, -1, true, true);
    nav.DrawOverviewFrame(vex::IntRect(40, 40, 2, 3));
    const vex::VexImage& framed = nav.GetFramedOverviewImage();
    ASSERT_EQ(nav.lastOverviewImage, &framed);
    const auto rgb = [&](int x, int y) { return framed.GetPixelARGB(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(39, 39), 0x000000u);
    EXPECT_EQ(rgb(45, 45), 0x000000u);
    EXPECT_EQ(rgb(40, 40), 0xFFFFFFu);
    EXPECT_EQ(rgb(44, 44), 0xFFFFFFu);
    EXPECT_NE(rgb(42, 42), 0xFFFFFFu) << "an outline, not a filled square";
}

namespace {

class FailingSource : public dmNavSourceImage {
public:
    explicit FailingSource(const vex::VexImage* image) : dmNavSourceImage(image) {}
    std::unique_ptr<dmNavSourceImage> Clone() const override
    {
        return std::make_unique<FailingSource>(*this);
    }
    bool Load() override { return false; }
};

}  // namespace

TEST_F(NavigatorModelTest, SourceThatFailsToLoadLeavesTheNavigatorNotReady)
{
    nav.SetZoom(2);
    nav.SetCentre(0.3, 0.3);
    FailingSource failing(source.get());
    nav.SetSource(&failing, 1000, 800, false, true);
    EXPECT_EQ(nav.GetSource(), nullptr);
    uint32_t w = 1, h = 1;
    nav.GetSourceSize(w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_DOUBLE_EQ(nav.GetZoom(), 1.0);
    EXPECT_EQ(nav.GetCentre(kSpaceRelative), vex::FloatPoint(0.5, 0.5));
    EXPECT_FALSE(nav.IsReady());
    EXPECT_EQ(nav.GetCentre(kSpaceOutput), vex::FloatPoint(-1, -1));
}

TEST_F(NavigatorModelTest, ClearSourceShowsNothing)
{
    nav.ClearSource();
    EXPECT_FALSE(nav.IsReady());
    uint32_t w = 1, h = 1;
    nav.GetOutputSize(w, h);
    EXPECT_EQ(w, 0u);
    // A source that is not valid takes the output size as its own.
    vex::VexImage empty;
    nav.SetSourceImage(&empty, 640, 480, true, true);
    nav.GetSourceSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
}

TEST_F(NavigatorModelTest, DraggingThePreviewMovesTheCentreAgainstTheHand)
{
    nav.SetCentre(0.5, 0.5);
    nav.BeginDrag(200, 150, true);
    nav.DragTo(300, 150);  // 100 pixels right of an output 1000 wide
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.4, 1e-6);
    nav.DragTo(200, 70);  // back, and 80 pixels up of 800
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.5, 1e-6);
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).y, 0.6, 1e-6);
    nav.DragTo(-5000, 150);  // clamped as usual
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.8, 1e-6);
    nav.EndDrag();
    nav.DragTo(0, 0);
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.8, 1e-6) << "no drag after the release";
}

TEST_F(NavigatorModelTest, DraggingInTheBox)
{
    // The thumbnail is 12, 0, 125, 100; the view frame around (50, 50).
    const vex::IntRect frame = ToIntRect(nav.GetVisibleRect(kSpaceBox));
    nav.BeginDrag(frame.x + 2, frame.y + 2, false);
    EXPECT_EQ(nav.GetCentre(kSpaceRelative), vex::FloatPoint(0.5, 0.5))
        << "inside the frame: waits for a move";
    nav.DragTo(frame.x + 2 + 25, frame.y + 2);  // 25 of 125 box pixels
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.7, 1e-6);
    nav.EndDrag();

    nav.BeginDrag(12 + 25, 90, false);  // outside the frame: jumps at once
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).x, 0.2, 1e-6);
    EXPECT_NEAR(nav.GetCentre(kSpaceRelative).y, 0.8125, 1e-6);
    nav.EndDrag();
}

TEST_F(NavigatorModelTest, OddViewSizeStillReachesTheOutputsLastPixel)
{
    // The upper bound is the view minus its (integer) half, which differs
    // from the half only for an odd view.
    nav.SetViewSize(401, 301);
    nav.SetCentre(1, 1);
    ExpectRect(nav.GetVisibleRect(kSpaceOutput), 599, 499, 401, 301);
    nav.SetCentre(0, 0);
    ExpectRect(nav.GetVisibleRect(kSpaceOutput), 0, 0, 401, 301);
}

TEST_F(NavigatorModelTest, ResetViewStopsTheRenderAndDrawsTheNewZoom)
{
    // Already at zoom 1 and centred: nothing to redraw, but a running render
    // still stops, as with every other setter.
    nav.threadMode = TestNavigator::ThreadMode::kNeverStarts;
    nav.MarkChanged();
    nav.PollUntil(nav.now + 1000);
    ASSERT_TRUE(nav.HasRenderThread());
    nav.ResetView();
    EXPECT_FALSE(nav.HasRenderThread());

    // A zoom back to 1 around the same centre is drawn although the centre
    // did not move.
    nav.SetZoom(2);
    const int drawn = nav.previewImagesSet;
    nav.ResetView();
    EXPECT_GT(nav.previewImagesSet, drawn);
    ExpectRect(nav.GetVisibleRect(kSpaceOutput), 300, 250, 400, 300);
}

TEST_F(NavigatorModelTest, ScrollToShowMovesTheCentreJustEnough)
{
    // The view shows output 300..700 x 250..550.
    struct Case {
        double x, y;            // output pixels
        double movedX, movedY;  // view pixels
        double left, top;       // the visible output rectangle afterwards
    };
    const Case cases[] = {
        {500, 400, 0, 0, 300, 250},        // in view: nothing moves
        {750, 400, 50, 0, 350, 250},       // 50 past the right edge
        {200, 100, -100, -150, 200, 100},  // past the top left corner
        {1100, 900, 300, 250, 600, 500},   // beyond what the clamp allows
    };
    for (const Case& c : cases) {
        nav.SetCentre(0.5, 0.5);
        const vex::DoublePoint moved = nav.ScrollToShow(vex::DoublePoint(c.x, c.y), kSpaceOutput);
        EXPECT_NEAR(moved.x, c.movedX, 1e-3) << c.x << ", " << c.y;
        EXPECT_NEAR(moved.y, c.movedY, 1e-3) << c.x << ", " << c.y;
        const vex::FloatRect visible = nav.GetVisibleRect(kSpaceOutput);
        EXPECT_NEAR(visible.x, c.left, 1e-3) << c.x << ", " << c.y;
        EXPECT_NEAR(visible.y, c.top, 1e-3) << c.x << ", " << c.y;
    }

    // Margins: a point closer than 10% of the output to the edge is brought in.
    nav.SetCentre(0.5, 0.5);
    nav.SetEdgeMargins(0.1, 0.0);
    const vex::DoublePoint moved = nav.ScrollToShow(vex::DoublePoint(650, 400), kSpaceOutput);
    EXPECT_NEAR(moved.x, 50, 1e-3);
    EXPECT_NEAR(moved.y, 0, 1e-3);
}
