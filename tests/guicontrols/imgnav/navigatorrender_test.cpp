// When renders start, what they show, and how they stop: the navigator with a
// fake clock, and renders run inline, on a real thread, or on a thread that
// never starts.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <thread>

#include "navigator_test_support.h"

using navtest::TestNavigator;
using ThreadMode = TestNavigator::ThreadMode;

namespace {

// Output 1000 x 800 in a 400 x 300 view (output pixels 300..699 x 250..549
// are visible at the start) from a 500 x 400 source.
class NavigatorRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = navtest::MakeSource(500, 400);
        nav.SetViewSize(400, 300);
        nav.SetSourceImage(source.get(), 1000, 800, true, true);
    }

    // Polls every 100 ms until a render has started (at most `limit` ms).
    void PollUntilRenderStarts(int limitMs = 3000)
    {
        const int before = nav.rendersStarted;
        for (int t = 0; t < limitMs && nav.rendersStarted == before; t += 100) {
            nav.now += 100;
            nav.Poll();
        }
        ASSERT_GT(nav.rendersStarted, before) << "no render started";
    }

    // Whether view pixel (x, y) shows the rendered colour of its output pixel.
    bool ShowsRendered(int x, int y)
    {
        const vex::FloatRect visible = nav.GetVisibleRect(kSpaceOutput);
        uint8_t want[3];
        navtest::RenderedColour(int(visible.x) + x, int(visible.y) + y, want);
        const uint8_t* got = navtest::PixelAt(nav.GetViewImage(), x, y);
        return got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
    }

    int CountRenderedPixels()
    {
        int count = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                count += ShowsRendered(x, y) ? 1 : 0;
        return count;
    }

    std::unique_ptr<vex::VexImage> source;
    TestNavigator nav;
};

}  // namespace

TEST_F(NavigatorRenderTest, TwoChangesHalfASecondApartGiveOneRender)
{
    nav.MarkChanged();
    const uint32_t first = nav.now;
    nav.PollUntil(first + 500);
    nav.SetCentre(0.4, 0.5);  // the second change, 500 ms after the first
    const uint32_t second = nav.now;
    nav.PollUntil(second + 5000);

    ASSERT_EQ(nav.rendersStarted, 1);
    EXPECT_GT(nav.renderStartTimes[0], second + 750);
    EXPECT_LE(nav.renderStartTimes[0], second + 900);
    EXPECT_EQ(nav.threadsDeleted, 1) << "the finished render was reaped";
}

TEST_F(NavigatorRenderTest, FinishedRenderIsShownWholeAndReaped)
{
    PollUntilRenderStarts();
    EXPECT_EQ(nav.GetRenderStatus(), VexImageNavigator::kRenderFinished);
    EXPECT_EQ(CountRenderedPixels(), 0) << "nothing is shown before the next poll";

    nav.now += 100;
    nav.Poll();
    EXPECT_EQ(CountRenderedPixels(), 400 * 300);
    EXPECT_EQ(nav.GetRenderStatus(), VexImageNavigator::kRenderIdle);
    EXPECT_FALSE(nav.HasRenderThread());
    EXPECT_EQ(nav.threadsDeleted, 1);

    nav.PollUntil(nav.now + 5000);
    EXPECT_EQ(nav.rendersStarted, 1) << "no second render without a new change";
}

TEST_F(NavigatorRenderTest, AbortedRenderShowsNothingMoreAndANewRenderFollows)
{
    navtest::Gate reachedRow10, release;
    nav.threadMode = ThreadMode::kReal;
    nav.beforeRow = [&](int row) {
        if (row == 10) {
            reachedRow10.Open();
            release.Wait();
        }
    };
    nav.onSleep = [&](unsigned long) { release.Open(); };
    PollUntilRenderStarts();
    reachedRow10.Wait();

    // Ten rows were written and are shown, as a progress report would.
    nav.ShowRenderedRows(nav.rowsWritten.load(std::memory_order_acquire));
    EXPECT_EQ(CountRenderedPixels(), 400 * 10);

    nav.SetCentre(0.45, 0.5);  // pan: stops the render, draws the pan at once
    EXPECT_FALSE(nav.HasRenderThread());
    EXPECT_EQ(nav.GetRenderStatus(), VexImageNavigator::kRenderIdle);
    EXPECT_EQ(CountRenderedPixels(), 0) << "the quick drawing of the pan replaced the rows";

    nav.threadMode = ThreadMode::kInline;
    nav.beforeRow = nullptr;
    const uint32_t pan = nav.now;
    nav.now += 100;
    nav.Poll();
    EXPECT_EQ(CountRenderedPixels(), 0) << "the aborted render is never shown";
    PollUntilRenderStarts();
    EXPECT_GT(nav.renderStartTimes.back(), pan + 750);
    nav.now += 100;
    nav.Poll();
    EXPECT_EQ(CountRenderedPixels(), 400 * 300);
}

TEST_F(NavigatorRenderTest, PanRightAfterAFinishedRenderIsRenderedToo)
{
    PollUntilRenderStarts();
    ASSERT_EQ(nav.GetRenderStatus(), VexImageNavigator::kRenderFinished);
    // Before the poll that would show the finished render, the user pans.
    nav.SetCentre(0.6, 0.5);
    EXPECT_FALSE(nav.HasRenderThread());

    nav.PollUntil(nav.now + 2000);
    EXPECT_EQ(nav.rendersStarted, 2) << "the pan's change must lead to a render of its own";
    EXPECT_EQ(CountRenderedPixels(), 400 * 300);
}

TEST_F(NavigatorRenderTest, ThreadThatNeverStartsDoesNotHoldStopRender)
{
    nav.threadMode = ThreadMode::kNeverStarts;
    nav.onSleep = [&](unsigned long) {
        if (nav.sleeps > 100)
            throw std::runtime_error("StopRender waits for a thread that never ran");
    };
    PollUntilRenderStarts();
    EXPECT_TRUE(nav.IsRendering());
    EXPECT_NO_THROW(nav.SetCentre(0.4, 0.5));
    EXPECT_FALSE(nav.HasRenderThread());
    EXPECT_EQ(nav.threadsDeleted, 1);
    EXPECT_EQ(nav.GetRenderStatus(), VexImageNavigator::kRenderIdle);
}

TEST_F(NavigatorRenderTest, StopRenderWithoutThreadOnlyClearsThePendingChange)
{
    nav.MarkChanged();
    ASSERT_TRUE(nav.IsChangePending());
    nav.StopRender();
    EXPECT_FALSE(nav.IsChangePending());
    EXPECT_EQ(nav.sleeps, 0);
    EXPECT_EQ(nav.threadsDeleted, 0);
}

TEST_F(NavigatorRenderTest, StopRenderCalledWhileStoppingReturnsAtOnce)
{
    navtest::Gate release;
    nav.threadMode = ThreadMode::kReal;
    nav.beforeRow = [&](int row) {
        if (row == 0)
            release.Wait();
    };
    int nested = 0;
    nav.onSleep = [&](unsigned long) {
        if (nested++ == 0)
            nav.StopRender();  // a hook re-entering while we wait
        release.Open();
    };
    PollUntilRenderStarts();
    nav.StopRender();
    EXPECT_EQ(nav.threadsDeleted, 1);
    EXPECT_FALSE(nav.HasRenderThread());
}

TEST_F(NavigatorRenderTest, WorkImageIsReusedWithinAFactorOfEight)
{
    nav.SetSourceImage(source.get(), 2000, 1000, true, true);
    struct Step {
        uint32_t viewW, viewH;
        int workW, workH;
    };
    const Step steps[] = {
        {300, 200, 300, 200},
        {1200, 700, 1200, 700},  // 1200 > 300: grows
        {300, 200, 1200, 700},   // 1200 <= 8 x 300 and 700 <= 8 x 200: kept
        {100, 80, 100, 80},      // 1200 > 8 x 100: shrinks
    };
    for (const Step& s : steps) {
        nav.SetViewSize(s.viewW, s.viewH);
        PollUntilRenderStarts();
        EXPECT_EQ(nav.GetWorkImage().GetWidth(), s.workW) << "view " << s.viewW;
        EXPECT_EQ(nav.GetWorkImage().GetHeight(), s.workH) << "view " << s.viewW;
        EXPECT_EQ(nav.GetRenderedView().GetWidth(), int(s.viewW));
        EXPECT_EQ(nav.GetRenderedView().GetHeight(), int(s.viewH));
        nav.now += 100;
        nav.Poll();
    }
}

TEST_F(NavigatorRenderTest, PartlyVisibleColumnIsRendered)
{
    // Centre 0.2105 puts the view's left edge at output x 10.5.
    nav.SetCentre(0.2105, 0.5);
    PollUntilRenderStarts();
    EXPECT_EQ(nav.GetRenderOrigin().x, 10);
    EXPECT_EQ(nav.GetRenderedView().GetWidth(), 401);
}

TEST_F(NavigatorRenderTest, RandomChangesDuringRealRenders)
{
    nav.threadMode = ThreadMode::kReal;
    std::mt19937 random(20240611);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int step = 0; step < 300; ++step) {
        switch (pick(0, 5)) {
        case 0:
            nav.SetCentre(pick(0, 100) / 100.0, pick(0, 100) / 100.0);
            break;
        case 1:
            nav.SetViewSize(uint32_t(pick(1, 300)), uint32_t(pick(1, 300)));
            break;
        case 2:
            nav.SetOutputSize(uint32_t(pick(1, 1200)), uint32_t(pick(1, 900)));
            break;
        case 3:
            nav.MarkChanged();
            break;
        default: {
            // A progress report: only rows the render has written.
            const int rows = nav.rowsWritten.load(std::memory_order_acquire);
            if (rows > 0 && nav.IsRendering())
                nav.ShowRenderedRows(rows);
            break;
        }
        }
        nav.now += uint32_t(pick(0, 900));
        nav.Poll();
    }
    nav.StopRender();
    EXPECT_FALSE(nav.HasRenderThread());
    EXPECT_GT(nav.regionsRendered.load(), 20) << "the changes met running renders";

    // A last change rendered to the end shows every pixel of its region.
    nav.SetViewSize(400, 300);
    nav.SetOutputSize(1000, 800);
    nav.SetCentre(0.5, 0.5);
    PollUntilRenderStarts();
    while (nav.HasRenderThread()) {
        nav.now += 100;
        nav.Poll();
        std::this_thread::yield();
    }
    EXPECT_EQ(CountRenderedPixels(), 400 * 300);
}
