// The wizard's resize run: the worker writes the file while the GUI thread
// polls it, a cancel asks first and the resampling goes on meanwhile, an
// abort leaves nothing behind, and a file finished while the question was
// open is kept.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "../../common/resizebase/jobs_test_support.h"
#include "wizard/pages/wizardresizer.h"

using namespace jobtest;

namespace {

// Holds the stand-in method before one row until the test lets it go or
// the job is aborted.
class RowHold {
public:
    explicit RowHold(int row)
    {
        FakeControl().beforeRow = [this, row](int current, ResizeBase* job) {
            if (current != row)
                return;
            reached = true;
            while (!released.load() && !job->IsAborted())
                std::this_thread::yield();
        };
    }
    void WaitUntilReached() const
    {
        while (!reached.load())
            std::this_thread::yield();
    }

    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
};

// A view that records what the run shows and answers from the test's script.
class ScriptedView : public ResizeRunView {
public:
    void Wait() override
    {
        if (onWait)
            onWait();
        std::this_thread::yield();
    }
    bool Update(int value) override
    {
        updates.push_back(value);
        return !(cancelOnce && !cancelled && (cancelled = true));
    }
    bool ConfirmAbort() override
    {
        ++questions;
        return answer ? answer() : false;
    }
    void ResumeAfterCancel() override { ++resumed; }

    std::function<void()> onWait;
    std::function<bool()> answer;
    bool cancelOnce = false;
    bool cancelled = false;
    int questions = 0;
    int resumed = 0;
    std::vector<int> updates;
};

class WizardResizerTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        source = WriteSource("source.bmp", 12, 8);
        output = dir.file("out.bmp");
    }

    // The user presses Cancel at the first update after the method reached
    // the held row.
    static void CancelOnceResampling(ScriptedView& view, RowHold& hold)
    {
        view.cancelOnce = true;
        view.onWait = [&hold] { hold.WaitUntilReached(); };
    }

    void ExpectNoOutput() const
    {
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }

    std::string source;
    std::string output;
};

}  // namespace

TEST_F(WizardResizerTest, WritesTheFileAndNeverShowsTheMaximumWhileRunning)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    RowHold hold(8);
    ScriptedView view;
    view.onWait = [&] {
        if (!view.updates.empty())
            hold.released = true;
    };

    EXPECT_TRUE(RunWizardResize(doc, view));

    ASSERT_FALSE(view.updates.empty());
    for (int value : view.updates) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, kResizeProgressMax);
    }
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(PartFiles(dir.path()).empty());
    EXPECT_EQ(view.questions, 0);
}

TEST_F(WizardResizerTest, CancelAnsweredNoGoesOnWhileTheQuestionIsOpen)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    RowHold hold(3);
    ScriptedView view;
    CancelOnceResampling(view, hold);
    view.answer = [&] {
        // The worker is not held by the pause: it finishes its rows while
        // the user reads the question.
        hold.released = true;
        while (FakeControl().rowsWritten.load() < 16)
            std::this_thread::yield();
        return false;
    };

    EXPECT_TRUE(RunWizardResize(doc, view));

    EXPECT_EQ(view.questions, 1);
    EXPECT_EQ(view.resumed, 1);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(WizardResizerTest, CancelAnsweredYesLeavesNoOutputAndNoPart)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    RowHold hold(3);
    ScriptedView view;
    CancelOnceResampling(view, hold);
    view.answer = [] { return true; };

    EXPECT_FALSE(RunWizardResize(doc, view));

    EXPECT_EQ(view.questions, 1);
    EXPECT_EQ(view.resumed, 0);
    EXPECT_LT(FakeControl().rowsWritten.load(), 16);
    ExpectNoOutput();
}

TEST_F(WizardResizerTest, YesAfterTheFileWasFinishedKeepsTheFile)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    RowHold hold(3);
    ScriptedView view;
    CancelOnceResampling(view, hold);
    view.answer = [&] {
        hold.released = true;
        while (!fs::exists(output))
            std::this_thread::yield();
        return true;
    };

    EXPECT_TRUE(RunWizardResize(doc, view));

    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(WizardResizerTest, AFileThatCannotBeCreatedFailsWithAMessage)
{
    ResampleJobMain doc;
    output = (fs::path(dir.path()) / "missing" / "out.bmp").string();
    SetUpDocument(doc, source, output, 24, 16);
    ScriptedView view;
    sourcetest::LogCapture log;

    EXPECT_FALSE(RunWizardResize(doc, view));
    wxLog::FlushActive();

    EXPECT_EQ(view.questions, 0);
    EXPECT_FALSE(log.errors.empty());
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}
