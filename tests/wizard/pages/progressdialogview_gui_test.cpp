// The resize run's progress dialog: its times stand beside their labels in
// every language and every run, its bar follows the job at every look, and
// its times come from the job's own clock, which stops while the abort
// question is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/stattext.h>

#include "../gui_driver.h"
#include "../wizard_test_support.h"
#include "small_run_fixture.h"
#include "vex/translate.h"
#include "wizard/pages/progressdialogview.h"

using namespace jobtest;

namespace {

class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* code) { vex::SetLanguage(vex::FindLanguage(code, false)); }
    ~ScopedLanguage() { vex::SetLanguage(0); }
};

// The rows of the dialog as the user sees them: every text whole, no value
// over its label, all inside the dialog.
void ExpectReadable(ProgressDialogView& view)
{
    const wxSize client = view.GetDialog().GetClientSize();
    for (const ProgressDialogView::TimeRow* row : {&view.GetElapsedRow(), &view.GetRemainingRow()}) {
        SCOPED_TRACE(row->label->GetLabelText().utf8_string());
        const wxRect label = row->label->GetRect();
        const wxRect value = row->value->GetRect();
        EXPECT_FALSE(label.Intersects(value))
            << "label " << label.x << "+" << label.width << ", value " << value.x << "+" << value.width;
        EXPECT_GE(label.width, row->label->GetTextExtent(row->label->GetLabelText()).x);
        EXPECT_GE(value.width, row->value->GetTextExtent(row->value->GetLabelText()).x);
        EXPECT_LE(value.GetRight(), client.x);
    }
    wxButton* cancel = view.GetCancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetLabelText(), vex::TranslateWx("Cancel"));
    EXPECT_GT(cancel->GetSize().x, cancel->GetTextExtent(cancel->GetLabelText()).x);
    EXPECT_LE(cancel->GetRect().GetRight(), client.x);
}

}  // namespace

TEST(ProgressDialogView, TheTimesStandBesideTheirLabelsInEveryRun)
{
    for (const char* language : {"en_US", "de_DE", "ja_JP"}) {
        ScopedLanguage scoped(language);
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(std::string(language) + ", run " + std::to_string(run));
            ProgressDialogView view(nullptr);
            ASSERT_TRUE(wizard_test::WaitUntil([&] { return view.GetDialog().IsShownOnScreen(); }));
            EXPECT_EQ(view.GetElapsedRow().label->GetLabelText(), vex::TranslateWx("Elapsed Time:"));
            EXPECT_EQ(view.GetRemainingRow().label->GetLabelText(), vex::TranslateWx("Estimated Time Left:"));
            ExpectReadable(view);
            // A hundred hours are wider than the room made at first.
            view.SetJobTime(100L * 3600 * 1000);
            view.Update(1);
            ExpectReadable(view);
            wizard_test::SaveScreenshot(std::string("progress-") + language + "-" + std::to_string(run));
        }
    }
}

TEST(ProgressDialogView, TheTimesComeFromTheJobsClock)
{
    ProgressDialogView view(nullptr);
    EXPECT_EQ(view.GetElapsedRow().value->GetLabelText(), L"0:00:00");
    EXPECT_EQ(view.GetRemainingRow().value->GetLabelText(), wxGetTranslation("unknown"));

    // Half done after 5.3 s of the job's clock, whatever the dialog's own.
    view.SetJobTime(5300);
    EXPECT_TRUE(view.Update(500));
    EXPECT_EQ(view.GetDialog().GetValue(), 500);
    EXPECT_EQ(view.GetElapsedRow().value->GetLabelText(), L"0:00:05");
    EXPECT_EQ(view.GetRemainingRow().value->GetLabelText(), L"0:00:06");
}

TEST(ProgressDialogView, WithoutProgressTheRemainingTimeIsUnknown)
{
    ProgressDialogView view(nullptr);
    view.SetJobTime(2500);
    EXPECT_TRUE(view.Update(0));
    EXPECT_EQ(view.GetElapsedRow().value->GetLabelText(), L"0:00:02");
    EXPECT_EQ(view.GetRemainingRow().value->GetLabelText(), wxGetTranslation("unknown"));

    // Told at the first look that can tell it, not a second later.
    view.SetJobTime(2600);
    EXPECT_TRUE(view.Update(500));
    EXPECT_EQ(view.GetRemainingRow().value->GetLabelText(), L"0:00:03");
}

namespace {

// The real dialog, with the test's hand in the pauses between two looks at
// the job and in the answer to the abort question.
class WatchedView : public ProgressDialogView {
public:
    WatchedView() : ProgressDialogView(nullptr) {}

    void Wait() override
    {
        if (onWait)
            onWait();
        ProgressDialogView::Wait();
    }
    void SetJobTime(long elapsedMs) override
    {
        jobTimes.push_back({elapsedMs, std::chrono::steady_clock::now()});
        ProgressDialogView::SetJobTime(elapsedMs);
    }
    bool ConfirmAbort() override { return answer ? answer() : false; }
    void ResumeAfterCancel() override
    {
        ProgressDialogView::ResumeAfterCancel();
        if (onResume)
            onResume();
    }

    std::function<void()> onWait;
    std::function<bool()> answer;
    std::function<void()> onResume;
    // The job's times the run told, with when it told them.
    struct JobTime {
        long ms;
        std::chrono::steady_clock::time_point told;
    };
    std::vector<JobTime> jobTimes;
};

class ProgressDialogRun : public SmallRunTest {
protected:
    // Stops the stand-in method before the given rows until the test opens
    // the gate of each.
    void HoldBefore(int first, Gate& firstGate, int second, Gate& secondGate)
    {
        FakeControl().beforeRow = [=, &firstGate, &secondGate](int row, ResizeBase*) {
            if (row == first)
                firstGate.Reach();
            if (row == second)
                secondGate.Reach();
        };
    }
};

}  // namespace

TEST_F(ProgressDialogRun, TheBarFollowsTheJobAtEveryLook)
{
    // 16 rows: held before row 4 the job has done a quarter, before row 12
    // three quarters. The look after the job got there shows it, not one a
    // second later.
    Gate quarter, threeQuarters;
    HoldBefore(4, quarter, 12, threeQuarters);
    WatchedView view;
    int step = 0;
    std::vector<int> shownAtGates;
    view.onWait = [&] {
        switch (step++) {
        case 0:
            quarter.WaitUntilReached();
            break;
        case 1:
            shownAtGates.push_back(view.GetDialog().GetValue());
            quarter.Open();
            threeQuarters.WaitUntilReached();
            break;
        case 2:
            shownAtGates.push_back(view.GetDialog().GetValue());
            threeQuarters.Open();
            break;
        default:
            break;
        }
    };

    const bool written = RunWizardResize(doc, view);
    // Opened in any case, so that a failed check cannot leave the worker waiting.
    quarter.Open();
    threeQuarters.Open();

    EXPECT_TRUE(written);
    EXPECT_EQ(shownAtGates, (std::vector<int>{250, 750}));
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(ProgressDialogRun, TheTimeTheQuestionWasOpenIsLeftOut)
{
    // Cancelled before row 4; held again before row 8 until the run has
    // looked at the job once more after the answer.
    Gate held, later;
    HoldBefore(4, held, 8, later);
    WatchedView view;
    WizardResizer job;
    int looksAfterAnswer = -1;
    view.onWait = [&] {
        if (looksAfterAnswer < 0 && !view.GetDialog().WasCancelled()) {
            held.WaitUntilReached();
            wizard_test::Click(&view.GetDialog(), wxID_CANCEL);
        } else if (looksAfterAnswer == 0) {
            later.WaitUntilReached();
            ++looksAfterAnswer;
        } else if (looksAfterAnswer > 0) {
            later.Open();
        }
    };
    long atQuestion = -1;
    long afterQuestion = -1;
    std::chrono::steady_clock::time_point answered;
    view.answer = [&] {
        atQuestion = job.GetElapsedMs();
        // The wall clock moves on while the user reads the question.
        const auto asked = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(120))
            std::this_thread::yield();
        afterQuestion = job.GetElapsedMs();
        answered = std::chrono::steady_clock::now();
        return false;
    };
    bool cancelUsable = false;
    view.onResume = [&] {
        // No: the dialog takes Cancel again at once.
        cancelUsable = view.GetCancelButton()->IsEnabled() && !view.GetDialog().WasCancelled();
        looksAfterAnswer = 0;
        held.Open();
    };

    EXPECT_TRUE(RunWizardResize(job, doc, view));
    held.Open();
    later.Open();

    ASSERT_GE(atQuestion, 0) << "the question was not asked";
    EXPECT_EQ(afterQuestion, atQuestion);
    // The dialog is told no more time than has passed since the answer: the
    // 120 ms of the question are not in it.
    const auto after = std::find_if(view.jobTimes.begin(), view.jobTimes.end(),
                                    [&](const WatchedView::JobTime& time) { return time.told > answered; });
    ASSERT_NE(after, view.jobTimes.end());
    const auto sinceAnswer =
        std::chrono::duration_cast<std::chrono::milliseconds>(after->told - answered).count();
    EXPECT_LE(after->ms - atQuestion, sinceAnswer + 2);
    EXPECT_TRUE(cancelUsable);
    EXPECT_TRUE(fs::exists(output));
}

// OnProgress serves a host that arms the job's progress timer and hands the
// job its progress dialog as the Start context.
class WizardResizerOnProgress : public ProgressDialogRun {
protected:
    void TearDown() override
    {
        dialog_.reset();
        ProgressDialogRun::TearDown();
    }

    // A job that was started with the dialog as its context and has ended.
    WizardResizer& StartedWithDialog()
    {
        dialog_ = std::make_unique<wxProgressDialog>(L"Progress", L"Saving", kResizeProgressMax, nullptr,
                                                     wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        job_.Start(&doc, dialog_.get());
        EXPECT_TRUE(wizard_test::WaitUntil([this] { return !job_.IsRunning(); }, 60));
        return job_;
    }

    wxProgressDialog& Dialog() { return *dialog_; }

private:
    std::unique_ptr<wxProgressDialog> dialog_;
    WizardResizer job_;
};

TEST_F(WizardResizerOnProgress, PrepareTakesTheDialogFromTheStartContext)
{
    WizardResizer& job = StartedWithDialog();
    EXPECT_EQ(job.GetProgressDialog(), &Dialog());
    EXPECT_TRUE(job.GetResult());
    EXPECT_TRUE(fs::exists(output));
}

TEST_F(WizardResizerOnProgress, WithoutADialogNothingIsShownOrAsked)
{
    WizardResizer job;
    wizard_test::BoxAnswers boxes({}, wxYES);
    EXPECT_FALSE(job.OnProgress(0.5f, 0.5f));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(WizardResizerOnProgress, TheDialogShowsTheFractionInThousandths)
{
    WizardResizer& job = StartedWithDialog();
    wizard_test::BoxAnswers boxes({}, wxYES);
    const struct {
        float done;
        int shown;
    } cases[] = {
        {0.0f, 0},
        {0.42f, 420},
        // A dialog at its maximum hides itself while the file is still
        // being finished.
        {1.0f, kResizeProgressMax - 1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(job.OnProgress(c.done, c.done));
        EXPECT_EQ(Dialog().GetValue(), c.shown) << c.done;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(WizardResizerOnProgress, CancelAsksYesAbortsAndNoResumesTheDialog)
{
    WizardResizer& job = StartedWithDialog();
    for (const int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "Yes" : "No");
        wizard_test::BoxAnswers boxes({answer});
        wizard_test::Click(&Dialog(), wxID_CANCEL);
        EXPECT_EQ(job.OnProgress(0.3f, 0.3f), answer == wxYES);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], L"Are you sure you want to abort?");
        EXPECT_EQ(boxes.parents[0], nullptr);
        if (answer == wxNO) {
            EXPECT_FALSE(Dialog().WasCancelled());
            EXPECT_TRUE(Dialog().Update(310));
        }
    }
}

namespace {

// A run that the test holds twice: once the middle row has reached the
// encoder, and once the rewrite of the closed file is half done.
class TwiceHeldResizer : public HeldHalfwayThroughTheRewrite<WizardResizer> {
public:
    TwiceHeldResizer(int middleRow, Gate& middle, Gate& rewriting)
        : HeldHalfwayThroughTheRewrite(rewriting), middleRow_(middleRow), middle_(middle)
    {}
    void OnRowWritten(int row) override
    {
        HeldHalfwayThroughTheRewrite::OnRowWritten(row);
        if (row == middleRow_)
            middle_.Reach();
    }

private:
    const int middleRow_;
    Gate& middle_;
};

}  // namespace

TEST_F(ProgressDialogRun, WhileAJpegIsFinishedTheBarHoldsItsPlaceAndTheTimeLeftIsKnown)
{
    // A JPEG gets the source's metadata by a rewrite of the finished file,
    // which takes a good part of a big job; Trellis forgets its progress
    // when its run ends, before that.
    constexpr int kHeight = 64;
    const std::string source = WriteTaggedJpegSource("tagged.jpg", 24, 16);
    for (const char* language : {"en_US", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(language);
        ScopedLanguage scoped(language);
        const std::string jpeg = dir.file(std::string("out-") + language + ".jpg");
        ResampleJobMain jpegDoc;
        SetUpTrellisDocument(jpegDoc, source, jpeg, 96, kHeight);

        Gate middle, rewriting;
        TwiceHeldResizer job(kHeight / 2, middle, rewriting);
        WatchedView view;
        std::vector<int> shown;
        int step = 0;
        int atMiddle = -1;
        int whileFinishing = -1;
        wxString timeLeftWhileFinishing;
        view.onWait = [&] {
            shown.push_back(view.GetDialog().GetValue());
            switch (step++) {
            case 0:
                middle.WaitUntilReached();
                break;
            case 1:
                atMiddle = shown.back();
                middle.Open();
                rewriting.WaitUntilReached();
                break;
            case 2:
                whileFinishing = shown.back();
                timeLeftWhileFinishing = view.GetRemainingRow().value->GetLabelText();
                break;
            case 3:
                // The toolkit draws a new value at the dialog's next update.
                wizard_test::SaveScreenshot(std::string("progress-finishing-") + language);
                rewriting.Open();
                break;
            default:
                break;
            }
        };

        const bool written = RunWizardResize(job, jpegDoc, view);
        middle.Open();
        rewriting.Open();

        EXPECT_TRUE(written);
        EXPECT_TRUE(fs::exists(jpeg));
        EXPECT_TRUE(job.heldInTheRewrite) << "the rewrite told no progress";
        ASSERT_GE(step, 4) << "the run ended before the test looked at it";
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i], shown[i - 1]) << "look " << i;
        EXPECT_GT(atMiddle, 0);
        EXPECT_GT(whileFinishing, atMiddle) << "the bar stood still while the file was rewritten";
        EXPECT_LT(whileFinishing, kResizeProgressMax);
        EXPECT_NE(timeLeftWhileFinishing, wxGetTranslation("unknown"));
    }
}
