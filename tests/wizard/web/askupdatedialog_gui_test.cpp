// The question before an update check with the reminder panel beneath it:
// every button, and Escape, saves the panel, and the answer is Yes or No.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/spinctrl.h>

#include "../gui_driver.h"
#include "vex/private_home.h"
#include "vex/settings.h"
#include "wizard/web/askupdatedialog.h"
#include "wizard/web/updateprefspanel.h"

namespace {

using wizard_test::ShowModalDriven;

void Press(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Escape as the keyboard gives it to a dialog, before any control sees it.
void PressEscape(wxDialog& dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

}  // namespace

TEST(AskUpdateDialogTest, EachAnswerSavesThePanel)
{
    vex_test::PrivateHome home;
    struct Case {
        int button;  // wxID_CANCEL: the Escape key
        int days, answer;
    };
    const Case cases[] = {{wxID_YES, 12, wxID_YES}, {wxID_NO, 45, wxID_NO}, {wxID_CANCEL, 7, wxID_NO}};
    for (const Case& c : cases) {
        dmAskUpdateDialog dialog(nullptr, L"Check for updates now?");
        const int answer = ShowModalDriven(dialog, [&] {
            dialog.GetPanel()->GetDaysField()->SetValue(c.days);
            if (c.button == wxID_CANCEL)
                PressEscape(dialog);
            else
                Press(dialog, c.button);
        });
        EXPECT_EQ(answer, c.answer) << c.button;
        long stored = -1;
        vex::ReadAppInt(vex::kReminderFrequencyKey, stored);
        EXPECT_EQ(stored, c.days) << c.button;
    }
}
