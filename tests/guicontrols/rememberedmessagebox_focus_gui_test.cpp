// The message box with a remembered answer under real keyboard and mouse
// input (xdotool on the test's X display).
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <optional>

#include "gui_driver.h"
#include "guicontrols/rememberedmessagebox.h"
#include "modal_dialog_driver.h"
#include "remembered_answer_fixture.h"
#include "vex/settings.h"

namespace {

using gui_driver::WaitFor;

const wxString kCaption = L"Remembered answer test";

class RememberedMessageBoxFocusTest : public RememberedAnswerFixture {
protected:
    static std::optional<long> Stored() { return StoredAt(L"/HiddenDialogs/Note"); }

    int Show(const wxString& key, long style, const std::function<void(wxPMessageDialog&)>& user)
    {
        ModalDialogDriver<wxPMessageDialog> driver([&user](wxPMessageDialog& dialog) {
            ASSERT_TRUE(gui_driver::FocusTopLevel(dialog));
            user(dialog);
        });
        return ShowPersistentMessageBox(key, L"Are you sure?", kCaption, style | wxICON_QUESTION, frame_);
    }
};

TEST_F(RememberedMessageBoxFocusTest, EscapeNeverAnswersYes)
{
    // Escape first, then a click on No: had Escape answered, the click would
    // have found no dialog and the answer would be Yes.
    const int result = Show(L"Note", wxYES_NO, [](wxPMessageDialog& dialog) {
        ASSERT_TRUE(gui_driver::Keys("Escape"));
        ASSERT_TRUE(gui_driver::Click(*dialog.FindWindow(wxID_NO)));
    });
    EXPECT_EQ(result, wxNO);
    EXPECT_EQ(Stored(), -1);  // answered with the box unticked
}

TEST_F(RememberedMessageBoxFocusTest, EscapeCancelsWhereCancelIsOfferedAndRemembersNothing)
{
    const int result = Show(L"Note", wxYES_NO | wxCANCEL, [](wxPMessageDialog& dialog) {
        ASSERT_TRUE(gui_driver::Click(*dialog.FindWindow(L"check")));
        ASSERT_TRUE(WaitFor([&dialog] { return dialog.GetAnswerIndex() == 0; }));
        ASSERT_TRUE(gui_driver::Keys("Escape"));
    });
    EXPECT_EQ(result, wxCANCEL);
    EXPECT_FALSE(Stored().has_value());
}

TEST_F(RememberedMessageBoxFocusTest, NoCannotBeClickedWhileTheBoxIsTicked)
{
    PersistentMessageInfo info;
    info.checkBoxLabel = L"Don't display this message again";
    info.noNo = true;
    bool noEnabledWhileTicked = true;
    ModalDialogDriver<wxPMessageDialog> driver([&noEnabledWhileTicked](wxPMessageDialog& dialog) {
        ASSERT_TRUE(gui_driver::FocusTopLevel(dialog));
        ASSERT_TRUE(gui_driver::Click(*dialog.FindWindow(L"check")));
        ASSERT_TRUE(WaitFor([&dialog] { return dialog.GetAnswerIndex() == 0; }));
        noEnabledWhileTicked = dialog.FindWindow(wxID_NO)->IsEnabled();
        // A click on the disabled No does nothing; Yes answers.
        ASSERT_TRUE(gui_driver::Click(*dialog.FindWindow(wxID_NO)));
        ASSERT_TRUE(gui_driver::Click(*dialog.FindWindow(wxID_YES)));
    });
    const int result = ShowPersistentMessageBox(L"Note", L"Are you sure?", kCaption,
                                                wxYES_NO | wxICON_QUESTION, frame_, nullptr, &info);
    EXPECT_FALSE(noEnabledWhileTicked);
    EXPECT_EQ(result, wxYES);
    EXPECT_EQ(Stored(), wxYES);
}

// Without a key the toolkit's own message box asks; its answer is mapped to
// the same codes and nothing is stored.
TEST_F(RememberedMessageBoxFocusTest, WithoutAKeyThePlainMessageBoxAsks)
{
    // The plain box runs a loop of its own, so the answer is typed from a
    // timer once xdotool finds the box on the screen.
    bool answered = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&answered, &timer](wxTimerEvent&) {
        const std::string title = kCaption.utf8_string();
        if (gui_driver::Xdotool("search --onlyvisible --name '^" + title +
                                "$' windowfocus --sync key Return")) {
            answered = true;
            timer.Stop();
        }
    });
    timer.Start(50);
    const int result =
        ShowPersistentMessageBox(wxString(), L"Plain note.", kCaption, wxOK | wxICON_WARNING, frame_);
    timer.Stop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, wxOK);
    EXPECT_FALSE(Stored().has_value());
}

}  // namespace
