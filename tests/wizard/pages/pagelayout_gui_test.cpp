// The wizard's layout in other languages: buttons relabelled by a page are
// as wide as their new labels (German "Fertig stellen" on the finished
// page), Japanese texts wrap like English ones, so the wizard is no wider in
// Japanese, Chinese or Korean than in English, and the print-size page has
// room for its notice of a size cut to the limit.
#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

#include "../../common/source_test_support.h"
#include "../../vex/private_home.h"
#include "../gui_driver.h"
#include "../wizard_test_support.h"
#include "common/document/filterdoc.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/standardcodecs.h"
#include "vex/appidentity.h"
#include "vex/translate.h"
#include "wizard/app/grandixidentity.h"
#include "wizard/framework/sidepicture.h"
#include "wizard/pages/finishedpage.h"
#include "wizard/pages/gxwizard.h"
#include "wizard/pages/sizepages.h"
#include "wizard/pages/welcomepage.h"

namespace {

using wizard_test::Click;
using wizard_test::StepRunner;

// A page that gives the Back, Next and Cancel buttons the labels it is told.
class LabelPage : public GrandixPageBase {
public:
    // The three labels are only stored here. They reach the wizard's shared buttons through the
    // Set*Label overrides, so going to a LabelPage replaces whatever labels the page before had
    // set.
    LabelPage(wxString back, wxString next, wxString cancel)
        : back_(std::move(back)), next_(std::move(next)), cancel_(std::move(cancel))
    {}

    wxString GetTitle() const override { return L"Labels"; }
    int GetPageNumber() const override { return 1; }
    wxString GetDescription() const override { return L"Buttons with labels of their own."; }
    void SetBackLabel() override { SetButtonLabel(wxID_BACKWARD, back_); }
    void SetNextLabel() override { SetButtonLabel(wxID_FORWARD, next_); }
    void SetCancelLabel() override { SetButtonLabel(wxID_CANCEL, cancel_); }

protected:
    // The single text gives the page a best size, which the test hands to SetPageSize.
    void CreateControls() override { AddToSizer(AddText(L"A page made for the test."), GetPageSizer()); }

private:
    wxString back_, next_, cancel_;
};

class PageLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PNG handler serves as a sign that wxInitAllImageHandlers has already run in this
        // process, so the handlers are not added a second time.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxInitAllImageHandlers();
        // The application name is swapped for the Grandix one and put back in TearDown, so tests
        // that run later see the name they had.
        savedName_ = wxAppConsole::GetInstance()->GetAppName();
        wxAppConsole::GetInstance()->SetAppName(kGrandixApplicationName);
        vex::SetAppIdentity(&identity_);
    }
    void TearDown() override
    {
        // The wizard is destroyed first, while the language and identity it was built with are
        // still in place. Only then are the language reset to 0 and the identity cleared, before
        // identity_ itself goes.
        DestroyWizard();
        vex::SetLanguage(0);
        vex::SetAppIdentity(nullptr);
        wxAppConsole::GetInstance()->SetAppName(savedName_);
    }

    void MakeWizard(const char* languageCode)
    {
        const int language = vex::FindLanguage(languageCode, false);
        ASSERT_GE(language, 0) << languageCode;
        // The language is set before the gxWizard is constructed, so the wizard and its pages
        // create their texts in it.
        vex::SetLanguage(language);
        wizard_ = new gxWizard(nullptr, CreateSidePicture());
    }
    void DestroyWizard()
    {
        // Destroy on a top-level window only schedules deletion for idle time. ProcessIdle carries
        // it out now, so the next MakeWizard never overlaps a wizard that is still alive.
        if (wizard_) {
            wizard_->Destroy();
            wxTheApp->ProcessIdle();
            wizard_ = nullptr;
        }
    }

    // The runner must be started before RunWizard, because RunWizard blocks in its modal loop
    // until a step ends it. That is why the last step of every list calls EndModal or leads to it.
    bool Run(wxWizardPage* first, std::vector<std::function<void()>> steps)
    {
        StepRunner runner(std::move(steps));
        runner.Start();
        return wizard_->RunWizard(first);
    }

    // Every shown button of the wizard is as wide as its label and lies
    // inside the wizard.
    void ExpectButtonsFit(const char* where) const
    {
        // wxID_ABOUT is checked too, but only shown buttons are, so a page that hides a button is
        // not failed for it.
        for (const int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL, wxID_ABOUT}) {
            const wxButton* button = wizard_->FindButton(id);
            ASSERT_NE(button, nullptr);
            if (!button->IsShown())
                continue;
            // Mnemonic ampersands are removed so that the measured text is the text actually
            // drawn.
            const wxString label = wxControl::RemoveMnemonics(button->GetLabel());
            EXPECT_GE(button->GetSize().x, button->GetTextExtent(label).x)
                << where << ": '" << label << "' is cut";
            EXPECT_TRUE(
                wxRect(wizard_->GetClientSize()).Contains(wxRect(button->GetPosition(), button->GetSize())))
                << where << ": '" << label << "' lies outside the wizard";
        }
    }

    // The wizard's width after showing each of its pages, the widest.
    int WidestOverAllPages(const WizardPages& pages)
    {
        int widest = 0;
        Run(pages.welcome, {
                               [&] {
                                   // ShowPage is skipped for the page already current. Layout runs
                                   // before the size is read, so each width reflects that page's
                                   // content; the largest is kept across all pages.
                                   for (GrandixPageBase* page : pages.All()) {
                                       if (page != wizard_->GetCurrentPage())
                                           wizard_->ShowPage(page);
                                       wizard_->Layout();
                                       widest = std::max(widest, wizard_->GetSize().x);
                                   }
                                   wizard_->EndModal(wxID_CANCEL);
                               },
                           });
        return widest;
    }

    // home_ is declared first and so destroyed last; its folder holds the image written by the
    // print-size test.
    vex_test::PrivateHome home_;
    GrandixIdentity identity_;
    wxString savedName_;
    gxWizard* wizard_ = nullptr;
};

TEST_F(PageLayoutTest, ButtonsTakeTheWidthOfLabelsThatGrowAndShrink)
{
    MakeWizard("en_GB");
    auto* first = new LabelPage(L"< Back", L"Next >", L"Cancel");
    first->Create(wizard_);
    auto* second = new LabelPage(L"Weiter mit einem weiteren Bild", L"Fertig stellen und schließen",
                                 L"Abbrechen, ohne etwas zu ändern");
    second->Create(wizard_);
    wxWizardPageSimple::Chain(first, second);
    // The page size comes from the short-labelled first page, so the page content leaves no spare
    // width and the buttons themselves must widen for the second page's long labels.
    wizard_->SetPageSize(first->GetBestSize());
    Run(first, {
                   [&] {
                       ExpectButtonsFit("first page");
                       Click(wizard_, wxID_FORWARD);
                   },
                   [&] {
                       ASSERT_EQ(wizard_->GetCurrentPage(), second);
                       ExpectButtonsFit("after the labels grew");
                       Click(wizard_, wxID_BACKWARD);
                   },
                   [&] {
                       ExpectButtonsFit("after they shrank again");
                       wizard_->EndModal(wxID_CANCEL);
                   },
               });
}

TEST_F(PageLayoutTest, TheFinishedPagesButtonsFitInGerman)
{
    MakeWizard("de_DE");
    const WizardPages pages = CreateWizardPages(*wizard_);
    Run(pages.welcome, {
                           [&] {
                               ExpectButtonsFit("welcome page");
                               wizard_->ShowPage(pages.finished);
                           },
                           [&] {
                               const wxButton* next = wizard_->FindButton(wxID_FORWARD);
                               EXPECT_EQ(wxControl::RemoveMnemonics(next->GetLabel()),
                                         vex::TranslateWx("Finish"));
                               // This check keeps the test from passing when no German translation
                               // is loaded, in which case the label and "Finish" would simply both
                               // be English.
                               EXPECT_NE(vex::TranslateWx("Finish"), L"Finish") << "German is not loaded";
                               ExpectButtonsFit("finished page");
                               wizard_->EndModal(wxID_CANCEL);
                           },
                       });
}

TEST_F(PageLayoutTest, JapaneseChineseAndKoreanAreNoWiderThanEnglish)
{
    MakeWizard("en_GB");
    // English is measured on a wizard of its own, and that wizard is destroyed before each other
    // language gets a fresh one, so no widths carry over.
    const int english = WidestOverAllPages(CreateWizardPages(*wizard_));
    DestroyWizard();
    EXPECT_GT(english, 0);

    for (const char* language : {"ja_JP", "zh_CN", "ko_KR"}) {
        SCOPED_TRACE(language);
        MakeWizard(language);
        const WizardPages pages = CreateWizardPages(*wizard_);
        EXPECT_LE(WidestOverAllPages(pages), english);
        // The welcome page's paragraphs were broken into lines.
        int wrappedTexts = 0;
        // A label holding a newline counts as wrapped. At least two of the welcome page's static
        // texts must have been broken into lines.
        for (wxWindow* child : pages.welcome->GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                wrappedTexts += text->GetLabel().Contains(L"\n") ? 1 : 0;
        }
        EXPECT_GE(wrappedTexts, 2);
        DestroyWizard();
    }
}

TEST_F(PageLayoutTest, TheSizeLimitNoticeFitsThePrintSizePage)
{
    // 120 inches of a 96 dpi image are 36000 pixels at 300 dpi: the page
    // cuts the size to the limit and says so, in the room the wizard keeps
    // for it above the preview.
    RegisterStandardCodecs();
    // The destructor deletes the codecs when the test ends, also when an ASSERT returns from it
    // early.
    struct CodecsGo {
        ~CodecsGo() { DeleteAllCodecs(); }
    } codecsGo;
    const std::string image = (home_.path() / "photo.bmp").string();
    // The pixel value puts x*255/320 in bits 16 to 23 and y in the low bits; for example, x=160,
    // y=10 gives 127 and 10.
    sourcetest::WriteBmp24(image, 320, 240, [](int x, int y) { return uint32_t((x * 255 / 320) << 16 | y); });

    for (const char* language : {"en_GB", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(language);
        MakeWizard(language);
        // Under a Japanese locale GTK draws everything in a Japanese font.
        if (std::string(language) == "ja_JP")
            wizard_->SetFont(wxFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).FaceName(L"Noto Sans CJK JP")));
        const WizardPages pages = CreateWizardPages(*wizard_);
        // The image is opened through the wizard's own job, so the print-size page has pixel
        // dimensions to convert.
        ASSERT_TRUE(wizard_->GetJob()->OpenImage(wxString::FromUTF8(image), wxString()));
        PrintSizePage* page = pages.printSize;
        Run(page,
            {
                [&] {
                    page->GetWidthField()->GetTextField()->SetValue(L"120");
                    wxChoice* rows = page->GetResolutionChoice();
                    // SetSelection sends no event, so a wxEVT_CHOICE carrying the same index 4 is
                    // built and processed to make the page react as if the user had chosen it.
                    rows->SetSelection(4);  // 300 DPI
                    wxCommandEvent chosen(wxEVT_CHOICE, rows->GetId());
                    chosen.SetEventObject(rows);
                    chosen.SetInt(4);
                    rows->ProcessWindowEvent(chosen);
                },
                [&] {
                    const wxStaticText* notice = page->GetLimitNotice();
                    // The notice may only appear after later layout, so WaitUntil polls until it
                    // is on screen instead of checking it once.
                    ASSERT_TRUE(wizard_test::WaitUntil([notice] { return notice->IsShownOnScreen(); }));
                    EXPECT_TRUE(wxRect(page->GetClientSize()).Contains(notice->GetRect()));
                    // Every line of the notice must be no wider than the control, so a line that
                    // is clipped rather than wrapped fails here.
                    for (const wxString& line : wxSplit(notice->GetLabelText(), L'\n'))
                        EXPECT_LE(notice->GetTextExtent(line).x, notice->GetSize().x) << line;
                    const wxWindow* preview = page->GetPreview()->GetPanel();
                    // The preview's top must lie below the notice's bottom, so the two never
                    // overlap.
                    EXPECT_GT(preview->GetPosition().y, notice->GetRect().GetBottom());
                    // The preview is not squeezed below its smallest size.
                    wxSizer* previewRoom = page->GetPreview()->GetOuterSizer();
                    EXPECT_GE(previewRoom->GetSize().y, previewRoom->CalcMin().y);
                    wizard_test::SaveScreenshot(std::string("print-size-limit-") + language);
                },
                // A step of its own, so that it ends the wizard also when a check stopped the one before.
                [&] {
                    page->StopPreview();
                    wizard_->EndModal(wxID_CANCEL);
                },
            });
        // Each language gets a new wizard, and this one is destroyed before the next MakeWizard.
        DestroyWizard();
    }
}

}  // namespace
