// The wizard framework with two pages made for the test: buttons and their
// labels on every page change, the cancel question, the header, the footer,
// access keys, and the choice of the interface language.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <filesystem>
#include <memory>

#include "../../vex/private_home.h"
#include "../wizard_test_support.h"
#include "vex/appidentity.h"
#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/app/accesskeys.h"
#include "wizard/app/grandixidentity.h"
#include "wizard/framework/rnwizard.h"
#include "wizard/pages/grandixpagebase.h"

namespace {

using wizard_test::BoxAnswers;
using wizard_test::Click;
using wizard_test::StepRunner;

// The help and About overrides do nothing, so pressing those buttons opens no window.
class TestWizard : public rnAppWizard {
public:
    TestWizard() : rnAppWizard(nullptr, wxBitmap(40, 80)) {}
    void OnHelp() override {}
    void ShowAbout() override {}
};

// Records every OnLeave direction, counts OnEnter calls and can refuse to be left through
// allowLeaving.
class TestPage : public GrandixPageBase {
public:
    TestPage(int number, wxString description) : number_(number), description_(std::move(description)) {}

    wxString GetTitle() const override { return L"Test"; }
    int GetPageNumber() const override { return number_; }
    wxString GetDescription() const override { return description_; }

    // Returning false keeps the wizard on this page.
    bool OnLeave(int direction) override
    {
        leaves.push_back(direction);
        return allowLeaving;
    }
    void OnEnter() override { ++enters; }

    std::vector<int> leaves;
    int enters = 0;
    bool allowLeaving = true;
    wxCheckBox* options = nullptr;

protected:
    // The checkbox label begins with "Next", whose letter the wizard's Next button already owns.
    // This lets the access-key test see that the page control gets a different letter.
    void CreateControls() override
    {
        AddToSizer(AddText(L"A page made for the test."), GetPageSizer());
        options = new wxCheckBox(this, wxID_ANY, L"Next page options");
        GetPageSizer()->Add(options);
    }

private:
    int number_;
    wxString description_;
};

// Two pages are chained in one wizard, and the page size is taken from the first page's best size.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wizard_ = new TestWizard;
        first_ = new TestPage(1, L"First page.");
        first_->Create(wizard_);
        second_ = new TestPage(2, L"Second page.");
        second_->Create(wizard_);
        wxWizardPageSimple::Chain(first_, second_);
        wizard_->SetPageSize(first_->GetBestSize());
    }
    void TearDown() override { wizard_->Destroy(); }

    // The runner is started before RunWizard, because RunWizard is modal and blocks. The steps
    // then run inside its event loop, each one seeing the page that the previous step's click
    // left. The result is RunWizard's, true only when the wizard finishes.
    bool Run(std::vector<std::function<void()>> steps)
    {
        StepRunner runner(std::move(steps));
        runner.Start();
        return wizard_->RunWizard(first_);
    }

    wxButton* Button(int id) { return wizard_->FindButton(id); }

    TestWizard* wizard_ = nullptr;
    TestPage* first_ = nullptr;
    TestPage* second_ = nullptr;
};

// Trace: the first page is entered once. Next records kForward for the first page and Back records
// kBack for the second. Next and Next again on the last page finish the run, so it returns true.
TEST_F(FrameworkTest, BackIsDisabledOnTheFirstPageOnly)
{
    const bool finished = Run({
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), first_);
            EXPECT_FALSE(Button(wxID_BACKWARD)->IsEnabled());
            EXPECT_TRUE(Button(wxID_FORWARD)->IsEnabled());
            EXPECT_EQ(first_->enters, 1);
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), second_);
            EXPECT_TRUE(Button(wxID_BACKWARD)->IsEnabled());
            EXPECT_EQ(first_->leaves, std::vector<int>{GrandixPageBase::kForward});
            Click(wizard_, wxID_BACKWARD);
        },
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), first_);
            EXPECT_EQ(second_->leaves, std::vector<int>{GrandixPageBase::kBack});
            Click(wizard_, wxID_FORWARD);
        },
        [&] { Click(wizard_, wxID_FORWARD); },  // Next on the last page finishes
    });
    EXPECT_TRUE(finished);
}

// The labels are checked after moving to the second page, which is the last one, so the
// replacement of the toolkit's Finish label is covered.
TEST_F(FrameworkTest, ButtonsGetTheirLabelsAndAccessKeysOnEveryPage)
{
    Run({
        [&] {
            // The toolkit's own "&Finish" on the last page is replaced too.
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(Button(wxID_BACKWARD)->GetLabel(), L"< &Back");
            EXPECT_EQ(Button(wxID_FORWARD)->GetLabel(), L"&Next >");
            EXPECT_EQ(Button(wxID_CANCEL)->GetLabel(), L"Cancel");
            EXPECT_EQ(Button(wxID_ABOUT)->GetLabel(), L"&About");
            // The page's own controls never take a letter of the wizard's buttons.
            EXPECT_EQ(second_->options->GetLabel(), L"Next &page options");
            EXPECT_TRUE(Button(wxID_FORWARD)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

// While leaving is vetoed, Next keeps the first page and the second is never entered. After
// allowLeaving is restored, the same click goes through.
TEST_F(FrameworkTest, AVetoedLeaveKeepsThePage)
{
    first_->allowLeaving = false;
    Run({
        [&] { Click(wizard_, wxID_FORWARD); },
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), first_);
            EXPECT_EQ(second_->enters, 0);
            first_->allowLeaving = true;
            Click(wizard_, wxID_FORWARD);
        },
        [&] {
            EXPECT_EQ(wizard_->GetCurrentPage(), second_);
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

// The boxes answer No, then Yes. The first Cancel asks, and the wizard stays modal on the second
// page. The second Cancel is answered Yes, so RunWizard returns false after two questions.
TEST_F(FrameworkTest, CancelAsksNoStaysYesLeaves)
{
    BoxAnswers boxes({wxNO, wxYES});
    const bool finished = Run({
        [&] { Click(wizard_, wxID_FORWARD); },
        [&] { Click(wizard_, wxID_CANCEL); },
        [&] {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], L"Are you sure you want to abort?");
            EXPECT_EQ(boxes.parents[0], wizard_);
            EXPECT_EQ(boxes.looks[0].style, wxYES_NO | wxICON_QUESTION | wxCENTRE);
            EXPECT_TRUE(wizard_->IsModal());
            EXPECT_EQ(wizard_->GetCurrentPage(), second_);
            Click(wizard_, wxID_CANCEL);
        },
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(boxes.texts.size(), 2u);
}

// Widening the wizard by 200 pixels moves Cancel with the right edge, while About keeps its left
// position.
TEST_F(FrameworkTest, TheAboutButtonStaysAtTheLeftEdge)
{
    Run({
        [&] {
            wxButton* about = Button(wxID_ABOUT);
            ASSERT_NE(about, nullptr);
            EXPECT_TRUE(about->IsEnabled());
            const int leftBefore = about->GetPosition().x;
            EXPECT_LT(leftBefore, 20);
            wizard_->SetSize(wizard_->GetSize() + wxSize(200, 0));
            wizard_->Layout();
            EXPECT_EQ(about->GetPosition().x, leftBefore);
            EXPECT_GT(Button(wxID_CANCEL)->GetPosition().x, wizard_->GetClientSize().x - 150);
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

// The long text is the same sentence four times. It must be wider than two page widths, and the
// header must then be at least 16 pixels tall per page width of text, plus one line. For example,
// 1000 pixels of text in a 300-pixel page needs 3 * 16 + 16 = 64.
TEST_F(FrameworkTest, TheHeaderWrapsToThePageArea)
{
    wxString longText;
    for (int i = 0; i < 4; ++i)
        longText += L"A description far wider than the page area of the wizard. ";
    Run({
        [&] {
            wxStaticText* header = first_->GetHeader();
            const int oneLine = header->GetBestSize().y;
            first_->SetHeaderText(L"Short.");
            const int shortHeight = header->GetMinSize().y;
            EXPECT_GE(shortHeight, 16);

            first_->SetHeaderText(longText);
            wizard_->Layout();
            const int pageWidth = wizard_->GetPageSize().x;
            const int textWidth = header->GetTextExtent(longText).x;
            ASSERT_GT(textWidth, 2 * pageWidth);
            EXPECT_GE(header->GetSize().y, (textWidth / pageWidth) * 16 + 16);
            EXPECT_GT(header->GetSize().y, 2 * oneLine);
            EXPECT_LE(header->GetSize().x, pageWidth);
            EXPECT_EQ(header->GetLabelText().Freq(L'\n') >= 2, true) << "wrapped into lines";
            wizard_->EndModal(wxID_CANCEL);
        },
    });
}

// This is checked on the page's sizer without running the wizard. The footer must be the last
// item, and the item before it must stretch.
TEST_F(FrameworkTest, TheFooterIsTheLastText)
{
    wxSizer* sizer = first_->GetSizer();
    const wxSizerItemList& items = sizer->GetChildren();
    ASSERT_GE(items.size(), 4u);
    auto* footer = dynamic_cast<wxStaticText*>(items.back()->GetWindow());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->GetLabelText(), L"Click 'Next' to proceed.");
    // The page's last control does not stretch, so a spacer pushes the footer down.
    EXPECT_EQ((*std::prev(items.end(), 2))->GetProportion(), 1);
}

// OK and Cancel are left out, and of the three neighbouring static boxes only "Third" is kept. The
// checkbox inside the excluded panel never appears. The deep walk adds the checkbox of the nested
// panel as well.
TEST(AccessKeyControls, OkCancelAndAllButTheLastOfNeighbouringBoxesAreLeftOut)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"keys");
    auto* panel = new wxPanel(frame);
    new wxButton(panel, wxID_OK, L"OK");
    new wxButton(panel, wxID_CANCEL, L"Cancel");
    auto* open = new wxButton(panel, wxID_ANY, L"Open");
    new wxStaticBox(panel, wxID_ANY, L"First");
    new wxStaticBox(panel, wxID_ANY, L"Second");
    auto* third = new wxStaticBox(panel, wxID_ANY, L"Third");
    auto* nested = new wxPanel(panel);
    auto* inner = new wxCheckBox(nested, wxID_ANY, L"Inner");
    auto* skipped = new wxPanel(panel);
    new wxCheckBox(skipped, wxID_ANY, L"Hidden");

    std::vector<wxWindow*> flat;
    CollectLabelledControls(panel, flat, {skipped}, false);
    EXPECT_EQ(flat, (std::vector<wxWindow*>{open, static_cast<wxWindow*>(third)}));

    std::vector<wxWindow*> deep;
    CollectLabelledControls(panel, deep, {skipped}, true);
    EXPECT_EQ(deep, (std::vector<wxWindow*>{open, static_cast<wxWindow*>(third), inner}));

    // "O" is passed in as a letter already in use, so "Open" takes p. The result lists the letters
    // in order: O, then P, T and I, and H from "Hidden", because this call excludes nothing.
    const wxString letters = ApplyAccessKeysRecursive(panel, L"O");
    EXPECT_EQ(open->GetLabel(), L"O&pen");
    EXPECT_EQ(third->GetLabel(), L"&Third");
    EXPECT_EQ(inner->GetLabel(), L"&Inner");
    EXPECT_EQ(letters, L"OPTIH");  // without exclusions the last panel counts too
    frame->Destroy();
}

// The language choice stores the code for the next start and says so in
// the chosen language; the running interface stays as it is.
class LanguageChoiceTest : public ::testing::Test {
protected:
    // The application name and identity are set before the wizard is made. TearDown resets the
    // language and identity and restores the name.
    void SetUp() override
    {
        savedName_ = wxAppConsole::GetInstance()->GetAppName();
        wxAppConsole::GetInstance()->SetAppName(kGrandixApplicationName);
        vex::SetAppIdentity(&identity_);
        wizard_ = new TestWizard;
    }
    void TearDown() override
    {
        wizard_->Destroy();
        vex::SetLanguage(0);
        vex::SetAppIdentity(nullptr);
        wxAppConsole::GetInstance()->SetAppName(savedName_);
    }

    vex_test::PrivateHome home_;
    GrandixIdentity identity_;
    wxString savedName_;
    TestWizard* wizard_ = nullptr;
};

// Choosing German shows exactly one box. Its notice is translated into German, it is captioned
// with the application name and it has no parent. The running language stays 0, and the stored
// code reads back as "de_DE".
TEST_F(LanguageChoiceTest, StoresTheCodeAndNotifiesInTheNewLanguage)
{
    const int german = vex::FindLanguage("de_DE", false);
    ASSERT_GT(german, 0);
    BoxAnswers boxes({}, wxOK);
    wizard_->OnLanguageChoice(german);

    ASSERT_EQ(boxes.texts.size(), 1u);
    const char* notice = "This setting will be effective the next time the program is run.";
    EXPECT_EQ(boxes.texts[0], wxString::FromUTF8(vex::TranslateFor(notice, german)));
    EXPECT_NE(boxes.texts[0], wxString::FromUTF8(notice));
    EXPECT_EQ(boxes.looks[0].caption, L"Grandix 3");
    EXPECT_EQ(boxes.looks[0].style, wxOK | wxCENTRE);
    EXPECT_EQ(boxes.parents[0], nullptr);
    EXPECT_EQ(vex::GetCurrentLanguage(), 0) << "the interface keeps its language";
    EXPECT_EQ(vex::ReadLanguage(L"EN_US"), L"de_DE");

    // The same language again, or an index out of range, does nothing.
    wizard_->OnLanguageChoice(german);
    // GetLanguageCount is one past the last valid index.
    wizard_->OnLanguageChoice(vex::GetLanguageCount());
    EXPECT_EQ(boxes.texts.size(), 1u);

    // The next start reads it.
    EXPECT_EQ(vex::StartLanguage(), german);
}

// The language is first written to the application's file, and the key table writes a key
// afterwards. Only one file may then exist in the vendor folder, and it must still hold the
// language, so the table wrote into the same file without losing it.
TEST_F(LanguageChoiceTest, TheWizardsKeysAndTheStartUpLanguageShareOneFile)
{
    // Before the wizard's key table exists (at start-up) a language stored
    // by an older version in the application's file is read from there.
    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigApp, vex::kLanguageKey, L"fr_FR"));
    const char* const keys[] = {"/Resize Settings/InputName"};
    vex::SettingsKeyTable table(keys, 1, wxString(), wxString());
    ASSERT_TRUE(table.WriteString(0, L"in.png"));

    namespace fs = std::filesystem;
    const fs::path vendor = home_.configFolder() / "Dunmere";
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(vendor))
        ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(fs::exists(vendor / "Grandix 3 Preferences"));
    EXPECT_EQ(vex::ReadLanguage(L"EN_US"), L"fr_FR");
}

}  // namespace
