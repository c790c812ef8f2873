// What the user is told after a check, and which page Yes opens.
#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "../browser_recorder.h"
#include "../log_capture.h"
#include "../wizard_test_support.h"
#include "guicontrols/modal_dialog_driver.h"
#include "wizard/web/updatecheck.h"
#include "wizard/web/updatedialog.h"
#include "wizard/web/webaddresses.h"

namespace {

using wizard_test::BoxAnswers;
using wizard_test::LogCapture;

UpdateInfo Result(int result, const wxString& page = wxString())
{
    UpdateInfo info(L"Grandix 3", L"3.0.0", wxString(), wxString());
    info.result = result;
    info.page = page;
    return info;
}

// Records the pages handed to the browser and the log.
class ReportTest : public ::testing::Test {
protected:
    wizard_test::BrowserRecorder browser_;
    LogCapture log_;
};

TEST_F(ReportTest, NoAnswerAndNoUpdateGoToTheLog)
{
    const struct {
        int result;
        wxLogLevel level;
        const wchar_t* text;
    } cases[] = {
        {kUpdateNoAnswer, wxLOG_Error, L"Unable to connect to the server."},
        {kUpdateShortAnswer, wxLOG_Error, L"Unable to connect to the server."},
        {kUpdateNotNewer, wxLOG_Message, L"There are no updates."},
    };
    BoxAnswers boxes;
    for (const auto& c : cases) {
        log_.records.clear();
        ReportUpdateResult(Result(c.result), nullptr);
        ASSERT_EQ(log_.records.size(), 1u) << c.result;
        EXPECT_EQ(log_.records[0].first, c.level);
        EXPECT_EQ(log_.records[0].second, c.text);
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(browser_.opened.empty());
}

TEST_F(ReportTest, UpdateWithoutNotesAsksThePlainQuestion)
{
    BoxAnswers boxes({wxNO, wxYES, wxYES, wxYES});
    ReportUpdateResult(Result(kUpdateAvailable, L"https://www.example.com/get"), nullptr);
    EXPECT_TRUE(browser_.opened.empty());
    ReportUpdateResult(Result(kUpdateAvailable, L"https://www.example.com/get"), nullptr);
    ReportUpdateResult(Result(kUpdateAvailable), nullptr);
    ReportUpdateResult(Result(kUpdateAvailable, L"file:///etc/passwd"), nullptr);

    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_EQ(boxes.texts[0], L"An update has been found.\n\nDo you want to go to the download page?");
    EXPECT_EQ(boxes.looks[0].caption, wxTheApp->GetAppName());
    EXPECT_TRUE(boxes.looks[0].style & wxYES_NO);
    ASSERT_EQ(browser_.opened.size(), 3u);
    EXPECT_EQ(browser_.opened[0], L"https://www.example.com/get");
    EXPECT_EQ(browser_.opened[1], DownloadsPageAddress());
    EXPECT_EQ(browser_.opened[2], DownloadsPageAddress());
    EXPECT_TRUE(log_.records.empty());
}

TEST_F(ReportTest, UpdateWithNotesAsksInTheDetailsDialog)
{
    BoxAnswers boxes;
    for (const int button : {wxID_NO, wxID_YES}) {
        UpdateInfo info = Result(kUpdateAvailable, L"https://www.example.com/get");
        info.info = L"Faster<br>Smaller\n";
        wxString details;
        ModalDialogDriver<dmUpdateDialog> driver([&](dmUpdateDialog& dialog) {
            details = dialog.GetDetailsText()->GetValue();
            wizard_test::Click(&dialog, button);
        });
        ReportUpdateResult(info, nullptr);
        EXPECT_TRUE(driver.Answered()) << button;
        EXPECT_EQ(details, L"Faster\nSmaller\n");
    }
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(browser_.opened.size(), 1u);
    EXPECT_EQ(browser_.opened[0], L"https://www.example.com/get");
}

}  // namespace
