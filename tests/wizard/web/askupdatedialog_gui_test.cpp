// The question before an update check with the reminder panel beneath it:
// every button saves the panel, and the answer is Yes or No.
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

}  // namespace

TEST(AskUpdateDialogTest, EachAnswerSavesThePanel)
{
    vex_test::PrivateHome home;
    struct Case {
        int button, days, answer;
    };
    for (const Case& c : {Case{wxID_YES, 12, wxID_YES}, Case{wxID_NO, 45, wxID_NO}}) {
        dmAskUpdateDialog dialog(nullptr, L"Check for updates now?");
        const int answer = ShowModalDriven(dialog, [&] {
            dialog.GetPanel()->GetDaysField()->SetValue(c.days);
            Press(dialog, c.button);
        });
        EXPECT_EQ(answer, c.answer);
        long stored = -1;
        vex::ReadAppInt(vex::kReminderFrequencyKey, stored);
        EXPECT_EQ(stored, c.days);
    }
}
