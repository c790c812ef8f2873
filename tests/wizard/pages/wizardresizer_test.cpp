// The wizard's resize run: the worker writes the file while the GUI thread
// polls it; a cancel holds the worker while the question is open, No lets
// it go on, and Yes leaves neither a new file nor a ".part", whenever the
// worker would have finished.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "../../common/resizebase/jobs_test_support.h"
#include "wizard/pages/wizardresizer.h"

using namespace jobtest;

namespace {

// How long a test waits for the worker to reach its pause point before it
// fails; a worker that is not held never gets there.
constexpr std::chrono::seconds kHoldTimeout{60};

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
        ++waits;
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
    void ResumeAfterCancel() override
    {
        ++resumed;
        if (onResume)
            onResume();
    }

    std::function<void()> onWait;
    std::function<void()> onResume;
    std::function<bool()> answer;
    bool cancelOnce = false;
    bool cancelled = false;
    int questions = 0;
    int resumed = 0;
    int waits = 0;
    std::vector<int> updates;
};

// A format whose encoder waits at a gate when it closes its file, after
// the last row and before the file is committed.
class ClosingEncoder : public PlainRowEncoder {
public:
    bool OnClose() override
    {
        if (gate)
            gate->Reach();
        return PlainRowEncoder::OnClose();
    }
    static inline Gate* gate = nullptr;
};

std::unique_ptr<FormatCodec> CreateClosingCodec()
{
    return std::make_unique<EncoderOnlyCodec<ClosingEncoder>>("holdclose");
}

// A run whose worker waits at a gate after its file took the output's name.
class EndHeldResizer : public WizardResizer {
public:
    explicit EndHeldResizer(Gate& gate) : gate_(gate) {}
    void OnFinished() override { gate_.Reach(); }

private:
    Gate& gate_;
};

class WizardResizerTest : public JobTest {
protected:
    static void SetUpTestSuite()
    {
        JobTest::SetUpTestSuite();
        RegisterCodec(&CreateClosingCodec);
    }

    void SetUp() override
    {
        JobTest::SetUp();
        source = WriteSource("source.bmp", 12, 8);
        output = dir.file("out.bmp");
        holdOutput = dir.file("out.holdclose");
    }

    // The user presses Cancel at the first update after the method reached
    // the held row.
    static void CancelOnceResampling(ScriptedView& view, RowHold& hold)
    {
        view.onWait = [&view, &hold] {
            if (!view.cancelOnce) {
                hold.WaitUntilReached();
                view.cancelOnce = true;
            }
        };
    }

    void ExpectNoOutput() const
    {
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }

    std::string source;
    std::string output;
    std::string holdOutput;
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

TEST_F(WizardResizerTest, TheWorkerWaitsWhileTheQuestionIsOpenAndNoLetsItGoOn)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    RowHold hold(3);
    ScriptedView view;
    CancelOnceResampling(view, hold);
    WizardResizer job;
    bool heldWhileAsked = false;
    int rowsWhileAsked = -1;
    view.answer = [&] {
        // Let go by the test, the worker stops at its next pause point, the
        // one before row 3, and writes nothing more until the answer.
        hold.released = true;
        heldWhileAsked = job.WaitUntilHeld(kHoldTimeout);
        rowsWhileAsked = FakeControl().rowsWritten.load();
        return false;
    };

    EXPECT_TRUE(RunWizardResize(job, doc, view));

    EXPECT_TRUE(heldWhileAsked);
    EXPECT_EQ(rowsWhileAsked, 3);
    EXPECT_EQ(view.questions, 1);
    EXPECT_EQ(view.resumed, 1);
    EXPECT_EQ(FakeControl().rowsWritten.load(), 16);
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

TEST_F(WizardResizerTest, YesWhenTheRunWouldHaveFinishedKeepsTheOlderFile)
{
    WriteText(output, "the older file");
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    doc.SetExistsPolicy(kExistsOverwrite);
    RowHold hold(3);
    ScriptedView view;
    CancelOnceResampling(view, hold);
    WizardResizer job;
    view.answer = [&] {
        // Unheld, the worker would now finish all 16 rows and replace the
        // older file before the user answered.
        hold.released = true;
        EXPECT_TRUE(job.WaitUntilHeld(kHoldTimeout));
        return true;
    };

    EXPECT_FALSE(RunWizardResize(job, doc, view));

    EXPECT_LT(FakeControl().rowsWritten.load(), 16);
    EXPECT_EQ(ReadAll(output), "the older file");
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(WizardResizerTest, ACancelAfterTheLastRowStillStopsTheFileTakingTheName)
{
    // The worker has written every row and waits in the encoder's close
    // when the user cancels: the last pause point, before the rename, holds it.
    WriteText(holdOutput, "the older file");
    ResampleJobMain doc;
    SetUpDocument(doc, source, holdOutput, 24, 16);
    doc.SetExistsPolicy(kExistsOverwrite);
    Gate closing;
    ClosingEncoder::gate = &closing;
    ScriptedView view;
    view.onWait = [&] {
        if (!view.cancelOnce) {
            closing.WaitUntilReached();
            view.cancelOnce = true;
        }
    };
    WizardResizer job;
    view.answer = [&] {
        closing.Open();
        EXPECT_TRUE(job.WaitUntilHeld(kHoldTimeout));
        return true;
    };

    EXPECT_FALSE(RunWizardResize(job, doc, view));
    ClosingEncoder::gate = nullptr;

    EXPECT_EQ(FakeControl().rowsWritten.load(), 16);
    EXPECT_EQ(ReadAll(holdOutput), "the older file");
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(WizardResizerTest, TheViewIsShownAndReadBeforeTheFirstWait)
{
    // A dialog first drawn after a whole poll would stand there blank, and
    // a Cancel pressed at once would wait for the resampling to begin.
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    // The worker may not get past its first row before the view has been
    // looked at: a fast worker would otherwise show its end in the first
    // update. Should the run ever wait without asking, it is let go, so
    // that the test fails instead of hanging.
    RowHold hold(0);
    ScriptedView view;
    view.onWait = [&hold] { hold.released = true; };
    view.cancelOnce = true;
    int waitsBeforeQuestion = -1;
    view.answer = [&] {
        waitsBeforeQuestion = view.waits;
        return true;
    };

    EXPECT_FALSE(RunWizardResize(doc, view));

    EXPECT_EQ(waitsBeforeQuestion, 0);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0], 0);
    ExpectNoOutput();
}

TEST_F(WizardResizerTest, ACancelAfterTheFileWasCommittedIsNotAsked)
{
    ResampleJobMain doc;
    SetUpDocument(doc, source, output, 24, 16);
    Gate ending;
    EndHeldResizer job(ending);
    ScriptedView view;
    // The user cancels once the worker has put the file in place but has
    // not ended yet: the answer could no longer count.
    view.onWait = [&] {
        if (!view.cancelOnce) {
            ending.WaitUntilReached();
            view.cancelOnce = true;
        }
    };
    view.onResume = [&ending] { ending.Open(); };

    EXPECT_TRUE(RunWizardResize(job, doc, view));

    EXPECT_EQ(view.questions, 0);
    EXPECT_EQ(view.resumed, 1);
    EXPECT_TRUE(fs::exists(output));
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
