// The update question with notes: the details button shows and hides them,
// and only Yes answers yes.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "../gui_driver.h"
#include "wizard/web/updatedialog.h"

namespace {

using wizard_test::ClickOn;
using wizard_test::ShowModalDriven;
using wizard_test::WaitUntil;

const wxString kQuestion = L"An update has been found.\n\nDo you want to go to the download page?";

TEST(UpdateDialogTest, DetailsButtonTogglesTheNotesAndItsLabel)
{
    dmUpdateDialog dialog(kQuestion, L"First<br>Second");
    wxTextCtrl* details = dialog.GetDetailsText();
    wxButton* button = dialog.GetDetailsButton();
    // The notes arrive with <br> breaks, and the text field shows them as line breaks:
    // "First<br>Second" becomes "First\nSecond".
    EXPECT_EQ(details->GetValue(), L"First\nSecond");

    const int answer = ShowModalDriven(dialog, [&] {
        EXPECT_FALSE(details->IsShown());
        EXPECT_EQ(button->GetLabel(), L"Details >>");
        // The height with the notes hidden is kept so that closing them again can be checked to
        // give back exactly this size.
        const int closedHeight = dialog.GetSize().y;

        ASSERT_TRUE(ClickOn(button));
        // The click passes through the event loop, so the notes appear a moment later; checking at
        // once could still see them hidden.
        EXPECT_TRUE(WaitUntil([&] { return details->IsShown(); }));
        EXPECT_EQ(button->GetLabel(), L"<< Details");
        EXPECT_GT(dialog.GetSize().y, closedHeight);
        wizard_test::SaveScreenshot("update-dialog-details");

        ASSERT_TRUE(ClickOn(button));
        EXPECT_TRUE(WaitUntil([&] { return !details->IsShown(); }));
        EXPECT_EQ(button->GetLabel(), L"Details >>");
        EXPECT_EQ(dialog.GetSize().y, closedHeight);

        // Clicking Yes ends the modal loop, and ShowModalDriven returns that button's id as the
        // answer.
        ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_YES)));
    });
    EXPECT_EQ(answer, wxID_YES);
}

TEST(UpdateDialogTest, NoAndEscapeAnswerNo)
{
    {
        dmUpdateDialog dialog(kQuestion, L"Notes");
        EXPECT_EQ(ShowModalDriven(dialog, [&] { ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_NO))); }),
                  wxID_NO);
    }
    {
        // The focus starts on Yes: Escape must still not answer Yes.
        dmUpdateDialog dialog(kQuestion, L"Notes");
        // Escape is sent as a real key after a click on Details, not as a button event, so the
        // dialog sees it as the keyboard gives it.
        EXPECT_EQ(ShowModalDriven(dialog,
                                  [&] {
                                      ASSERT_TRUE(ClickOn(dialog.GetDetailsButton()));
                                      ASSERT_TRUE(gui_driver::Keys("Escape"));
                                  }),
                  wxID_NO);
    }
}

}  // namespace
