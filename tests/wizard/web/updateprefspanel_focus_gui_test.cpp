// The update-reminder panel: it shows the stored period, saves what the user
// chose, and its "Check Now" button runs a check.
#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "../gui_driver.h"
#include "../http_test_server.h"
#include "../log_capture.h"
#include "vex/private_home.h"
#include "vex/settings.h"
#include "wizard/web/updateprefspanel.h"

namespace {

using wizard_test::ClickOn;
using wizard_test::WaitUntil;

long StoredDays()
{
    long days = -1;
    vex::ReadAppInt(vex::kReminderFrequencyKey, days);
    return days;
}

// A frame holding one panel, destroyed with the test.
struct PanelFrame {
    explicit PanelFrame(bool showCheckNow) : frame(new wxFrame(nullptr, wxID_ANY, L"Update reminder"))
    {
        panel = new dmUpdatePrefsPanel(frame, showCheckNow);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, wxSizerFlags(1).Expand().Border(wxALL, 8));
        frame->SetSizerAndFit(sizer);
        frame->Show();
    }
    ~PanelFrame() { frame->Destroy(); }

    wxFrame* frame;
    dmUpdatePrefsPanel* panel;
};

TEST(UpdatePrefsPanelTest, ShowsTheStoredPeriodAndSavesTheChoice)
{
    vex_test::PrivateHome home;
    vex::WriteAppInt(vex::kReminderFrequencyKey, 7);
    {
        PanelFrame shown(false);
        EXPECT_TRUE(shown.panel->GetRemindBox()->GetValue());
        EXPECT_EQ(shown.panel->GetRemindBox()->GetLabel(), L"Remind me at startup every");
        EXPECT_EQ(shown.panel->GetTrailingText()->GetLabel(), L"days");
        EXPECT_EQ(shown.panel->GetDaysField()->GetValue(), 7);
        EXPECT_TRUE(shown.panel->GetDaysField()->IsEnabled());
        wizard_test::SaveScreenshot("update-reminder-panel");

        // Read once per run: a changed file is not seen again.
        vex::WriteAppInt(vex::kReminderFrequencyKey, 250);
        EXPECT_EQ(GetUpdateReminderFrequency(), 7);

        ASSERT_TRUE(ClickOn(shown.panel->GetRemindBox()));
        EXPECT_TRUE(WaitUntil([&] { return !shown.panel->GetDaysField()->IsEnabled(); }));
        EXPECT_FALSE(shown.panel->GetTrailingText()->IsEnabled());
        shown.panel->SaveValues();
        EXPECT_EQ(StoredDays(), 0);
        EXPECT_EQ(GetUpdateReminderFrequency(), 0);
    }
    {
        // Never: the box is clear and the field offers the usual period.
        PanelFrame shown(false);
        EXPECT_FALSE(shown.panel->GetRemindBox()->GetValue());
        EXPECT_FALSE(shown.panel->GetDaysField()->IsEnabled());
        EXPECT_EQ(shown.panel->GetDaysField()->GetValue(), 30);
        ASSERT_TRUE(ClickOn(shown.panel->GetRemindBox()));
        EXPECT_TRUE(WaitUntil([&] { return shown.panel->GetDaysField()->IsEnabled(); }));
        shown.panel->SaveValues();
        EXPECT_EQ(StoredDays(), 30);
        EXPECT_EQ(GetUpdateReminderFrequency(), 30);
    }
}

TEST(UpdatePrefsPanelTest, CheckNowAsksTheServiceAndTellsTheAnswer)
{
    vex_test::PrivateHome home;
    unsetenv("HTTP_PROXY");
    // libcurl reads the lower-case proxy variables; the test server is local.
    setenv("no_proxy", "127.0.0.1", 1);
    wizard_test::HttpTestServer server(wizard_test::HttpTestServer::Reply(200, "latestversion=\n"));
    vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", server.address());
    wizard_test::LogCapture log;

    PanelFrame shown(true);
    wxButton* checkNow = nullptr;
    for (wxWindow* child : shown.panel->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child))
            checkNow = button;
    }
    ASSERT_TRUE(checkNow);
    EXPECT_EQ(checkNow->GetLabel(), L"Check Now");
    ASSERT_TRUE(ClickOn(checkNow));
    EXPECT_TRUE(WaitUntil([&] { return !log.records.empty(); }));
    ASSERT_EQ(server.requestLines().size(), 1u);
    EXPECT_NE(server.requestLines()[0].find("/check.php?product="), std::string::npos);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].first, wxLOG_Message);
    EXPECT_EQ(log.records[0].second, L"There are no updates.");
    // The keyboard is where it was before the check.
    EXPECT_EQ(wxWindow::FindFocus(), checkNow);
}

}  // namespace
