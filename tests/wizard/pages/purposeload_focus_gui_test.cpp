// Next on the purpose page decodes the image for the size page's preview,
// showing the load's progress dialog in the interface language; Cancel in it
// stops the load and keeps the purpose page with nothing lost. The decoder
// waits at a gate the test opens (gated_codec.h), so the load lasts as long
// as the test wants; the user's click on Cancel goes through the X server.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/image.h>
#include <wx/progdlg.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "../../common/resizebase/jobs_test_support.h"
#include "../../vex/private_home.h"
#include "../gui_driver.h"
#include "../wizard_test_support.h"
#include "common/gated_codec.h"
#include "common/source/loadprogress.h"
#include "common/source_test_support.h"
#include "vex/messagelanguage.h"
#include "vex/translate.h"
#include "wizard/framework/sidepicture.h"
#include "wizard/pages/chooseimagepage.h"
#include "wizard/pages/gxwizard.h"
#include "wizard/pages/sizepages.h"
#include "wizard/pages/welcomepage.h"

namespace {

namespace fs = std::filesystem;
using gated_codec::TheGate;
using wizard_test::Click;
using wizard_test::StepRunner;

constexpr int kRows = 40;
constexpr int kHeldAt = 3;  // the row before which the decode waits

// Which interface language the wizard speaks.
struct Language {
    int number;
    const char* name;
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

class PurposeLoadTest : public jobtest::JobTest, public ::testing::WithParamInterface<Language> {
protected:
    static void SetUpTestSuite()
    {
        JobTest::SetUpTestSuite();
        RegisterCodec(&gated_codec::CreateGatedCodec);
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxInitAllImageHandlers();  // the side picture
    }

    void SetUp() override
    {
        JobTest::SetUp();
        vex::SetLanguage(GetParam().number);
        messages_ = std::make_unique<vex::MessageLanguage>(GetParam().number);
        TheGate().Reset();
        image_ = home_.path() / "slow.gate";
        gated_codec::WriteImage(image_.string(), 8, kRows, sourcetest::UniqueColour);
        wizard_ = new gxWizard(nullptr, CreateSidePicture());
        pages_ = CreateWizardPages(*wizard_);
    }
    void TearDown() override
    {
        SetLoadWaitHook(nullptr);
        TheGate().OpenFully();
        wizard_->Destroy();
        wxTheApp->ProcessIdle();
        messages_.reset();
        vex::SetLanguage(0);
        JobTest::TearDown();
    }

    // Plays the user in the load's progress dialog, at each turn of the GUI
    // thread's wait: once the dialog is on the screen, looks at it, then
    // clicks its Cancel (again, should a click come before the dialog could
    // take it); once the dialog is gone, lets the decode go on.
    void CancelInTheDialog()
    {
        wxProgressDialog* dialog = GetLoadProgressDialog();
        if (dialog != nullptr && dialog->IsShownOnScreen() && TheGate().WaitsAt(kHeldAt)) {
            if (shownTurns_++ == 0) {
                title_ = dialog->GetTitle();
                message_ = dialog->GetMessage();
                if (auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)))
                    cancelLabel_ = cancel->GetLabelText();
            }
            // A few turns for the dialog to be drawn, then the user looks at it and clicks.
            if (shownTurns_ == 5)
                Screenshot();
            if (shownTurns_ >= 5 && shownTurns_ % 25 == 5)
                ClickCancel(*dialog);
        } else if (shownTurns_ > 0 && dialog == nullptr && !gone_) {
            gone_ = true;
            heldWhenGone_ = TheGate().WaitsAt(kHeldAt);
            TheGate().OpenFully();
        }
    }

    static void ClickCancel(wxProgressDialog& dialog)
    {
        wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        const wxRect area = cancel->GetScreenRect();
        gui_driver::Xdotool("mousemove " + gui_driver::Coordinates(area.GetPosition() + area.GetSize() / 2) +
                            " click 1");
    }

    void Screenshot() const
    {
        const char* folder = std::getenv("GRANDIX_SCREENSHOT_DIR");
        if (folder == nullptr || *folder == '\0')
            return;
        const std::string file = std::string(folder) + "/load-progress-" + GetParam().name + ".png";
        (void)!std::system(("import -window root '" + file + "'").c_str());
    }

    wxString Translated(const char* key) const { return vex::TranslateWx(key); }

    vex_test::PrivateHome home_;
    std::unique_ptr<vex::MessageLanguage> messages_;
    fs::path image_;
    gxWizard* wizard_ = nullptr;
    WizardPages pages_;

    int shownTurns_ = 0;
    bool gone_ = false;
    bool heldWhenGone_ = false;
    wxString title_, message_, cancelLabel_;
};

TEST_P(PurposeLoadTest, CancelInTheLoadProgressKeepsThePurposePageWithNothingLost)
{
    sourcetest::LogCapture log;
    wxString fileName;
    wxFileName outputPath;
    StepRunner runner({
        [&] { Click(wizard_, wxID_FORWARD); },
        [&] {
            pages_.chooseImage->GetNameField()->SetValue(wxString::FromUTF8(image_.string()));
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            ASSERT_EQ(wizard_->GetCurrentPage(), pages_.imagePurpose);
            fileName = wizard_->GetJob()->GetFilename();
            outputPath = wizard_->GetJob()->GetOutputPath();
            // The user's keyboard is on Next (a title of its own finds the window).
            wxWindow* next = wizard_->FindWindow(wxID_FORWARD);
            wizard_->SetTitle(gui_driver::UniqueTitle(L"Purpose load"));
            gui_driver::ProcessPending();  // the new title reaches the X server
            ASSERT_TRUE(gui_driver::FocusTopLevel(*wizard_));
            next->SetFocus();
            ASSERT_TRUE(gui_driver::WaitFor([next] { return wxWindow::FindFocus() == next; }));

            TheGate().Allow(kHeldAt);
            SetLoadWaitHook([this] { CancelInTheDialog(); });
            Click(wizard_, wxID_FORWARD);  // returns once the load has ended
            SetLoadWaitHook(nullptr);
            // The keys work on at once: Next has the keyboard again.
            EXPECT_TRUE(gui_driver::WaitFor([next] { return wxWindow::FindFocus() == next; }));

            EXPECT_EQ(title_, Translated("Progress"));
            EXPECT_EQ(message_, Translated("Opening image..."));
            // The toolkit's own button speaks the interface language too.
            EXPECT_EQ(cancelLabel_, wxControl::RemoveMnemonics(wxGetStockLabel(wxID_CANCEL)));
            if (GetParam().number == 6) {
                EXPECT_EQ(cancelLabel_, L"Abbrechen");
            }
            EXPECT_TRUE(gone_) << "Cancel did not close the dialog";
            EXPECT_TRUE(heldWhenGone_) << "the dialog waited for the decode to end";
            EXPECT_EQ(TheGate().RowsRead(), kHeldAt) << "the decode went on after Cancel";

            EXPECT_EQ(wizard_->GetCurrentPage(), pages_.imagePurpose);
            EXPECT_TRUE(log.errors.empty()) << "a cancel is no error: " << log.errors.front();
            EXPECT_EQ(wizard_->GetJob()->GetFilename(), fileName);
            EXPECT_EQ(wizard_->GetJob()->GetOutputPath(), outputPath);
            EXPECT_EQ(wizard_->GetJob()->GetSourceImage().GetInfo().GetHeight(), kRows);
            Click(wizard_, wxID_FORWARD);  // the same image, without a gate now
        },
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), pages_.imagePurpose->GetNext());
            EXPECT_EQ(TheGate().RowsRead(), kHeldAt + kRows);
            EXPECT_TRUE(log.errors.empty());
            wizard_->EndModal(wxID_CANCEL);
        },
    });
    runner.Start();
    wizard_->RunWizard(pages_.welcome);
}

INSTANTIATE_TEST_SUITE_P(Languages, PurposeLoadTest,
                         ::testing::Values(Language{0, "en"}, Language{6, "de"}, Language{11, "ja"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
