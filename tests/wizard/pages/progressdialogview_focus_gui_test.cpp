// The resize run's progress dialog with the user's own keys and clicks: after
// Cancel and No to the abort question the keyboard is back on Cancel, so
// Escape asks again at once. The clicks and keys go through the X server.
#include <gtest/gtest.h>

#include <functional>

#include <wx/button.h>

#include "../gui_driver.h"
#include "small_run_fixture.h"
#include "wizard/pages/progressdialogview.h"

using namespace jobtest;

namespace {

// The real dialog, answering the abort question from the test (the
// toolkit's message box would take the display's keyboard for itself).
class AnsweredView : public ProgressDialogView {
public:
    AnsweredView() : ProgressDialogView(nullptr) {}

    void Wait() override
    {
        if (onWait)
            onWait();
        ProgressDialogView::Wait();
    }
    // No, then Yes.
    bool ConfirmAbort() override
    {
        if (++asked == 1)
            return false;
        if (onYes)
            onYes();
        return true;
    }

    std::function<void()> onWait;
    std::function<void()> onYes;
    int asked = 0;
};

class ProgressDialogKeys : public SmallRunTest {};

}  // namespace

TEST_F(ProgressDialogKeys, AfterNoToTheQuestionEscapeAsksAgain)
{
    Gate held;
    HoldBeforeRow(held, 4);
    AnsweredView view;
    wxProgressDialog& dialog = view.GetDialog();
    bool clicked = false;
    bool escaped = false;
    bool cancelledByEscape = false;
    view.onWait = [&] {
        if (!clicked) {
            held.WaitUntilReached();
            clicked = true;
            ASSERT_TRUE(wizard_test::ClickOn(view.GetCancelButton()));
            // Handled by the next look at the job, which asks.
            EXPECT_TRUE(wizard_test::WaitUntil([&] { return dialog.WasCancelled(); }));
        } else if (view.asked == 1 && !escaped) {
            escaped = true;
            // To the dialog the click left the pointer over.
            ASSERT_TRUE(gui_driver::Keys("Escape"));
            cancelledByEscape = wizard_test::WaitUntil([&] { return dialog.WasCancelled(); });
            if (!cancelledByEscape)
                held.Open();  // the run goes on to its end instead
        }
    };

    // The job must get on to see the abort.
    view.onYes = [&] { held.Open(); };

    const bool written = RunWizardResize(doc, view);
    held.Open();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(cancelledByEscape) << "Escape after No did not reach Cancel";
    EXPECT_EQ(view.asked, 2);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(output));
}
