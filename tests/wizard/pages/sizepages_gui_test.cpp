// The purpose and size pages over the wizard's document: typed sizes keep
// the proportions, units convert without changing the pixels, resolution
// rows change the pixels, values are clamped, a size cut to the limit is
// said on the page, and the preview's timer and render stop when the page
// is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <wx/app.h>
#include <wx/font.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../../common/resizebase/jobs_test_support.h"
#include "../../vex/private_home.h"
#include "common/document/filterdoc.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "vex/appidentity.h"
#include "vex/translate.h"
#include "wizard/app/grandixidentity.h"
#include "wizard/framework/rnwizard.h"
#include "wizard/pages/resizesettings.h"
#include "wizard/pages/sizepages.h"

using namespace jobtest;

namespace {

class TestWizard : public rnAppWizard {
public:
    TestWizard() : rnAppWizard(nullptr, wxBitmap(40, 80)) {}
    void OnHelp() override {}
    void ShowAbout() override {}
};

// Plays the user choosing a row of a choice control.
void Choose(wxChoice* choice, int row)
{
    choice->SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(row);
    choice->ProcessWindowEvent(event);
}

wxString WithoutBlanks(wxString text)
{
    text.Replace(L" ", wxString());
    text.Replace(L"\n", wxString());
    return text;
}

class SizePagesTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        ASSERT_TRUE(doc.OpenImage(Wx(WriteSource("source.bmp", 64, 48)), wxString()));
        MakePages();
    }
    void TearDown() override
    {
        DestroyWizard();
        vex::SetLanguage(0);
        JobTest::TearDown();
    }

    void MakePages(const wxFont& font = wxFont())
    {
        wizard = new TestWizard;
        if (font.IsOk())
            wizard->SetFont(font);
        printPage = new PrintSizePage;
        printPage->Create(wizard);
        printPage->SetDocument(&doc);
        pixelPage = new PixelSizePage;
        pixelPage->Create(wizard);
        pixelPage->SetDocument(&doc);
    }
    void DestroyWizard()
    {
        wizard->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The pages made again in another interface language, as the program
    // makes them in the language it starts in. Where the process follows a
    // Japanese locale, GTK draws everything, digits too, in a Japanese font;
    // the wizard is given that font here.
    void MakePagesIn(const char* languageCode)
    {
        DestroyWizard();
        const int language = vex::FindLanguage(languageCode, false);
        ASSERT_GE(language, 0) << languageCode;
        vex::SetLanguage(language);
        wxFont font;
        if (std::string(languageCode) == "ja_JP")
            font = wxFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).FaceName(L"Noto Sans CJK JP"));
        MakePages(font);
    }
    // Lays the page out in the wizard's page area, which grows to the
    // page's own size when it is shown; the fields then lay out their text
    // and spin button in the room they got.
    void LayOut(PixelPrintCommonPage* page) const
    {
        wxSize size = wizard->GetPageSize();
        size.IncTo(page->GetBestSize());
        page->SetSize(size);
        page->Layout();
        page->GetWidthField()->Layout();
        page->GetHeightField()->Layout();
    }

    // A value typed into a field, as the field announces it.
    static void Type(SizeCtrl* field, double value) { field->SetValue(value, true); }
    // Text typed into a field: the toolkit reports the new text, the field
    // takes its number (clamped to the field's range) and announces it.
    static void TypeText(SizeCtrl* field, const wxString& text) { field->GetTextField()->SetValue(text); }
    static SizeCtrl* Field(PixelPrintCommonPage* page, bool width)
    {
        return width ? page->GetWidthField() : page->GetHeightField();
    }

    // Plays the user unticking "Maintain Image Proportions".
    static void UntickProportions(PixelPrintCommonPage* page)
    {
        wxCheckBox* check = page->GetProportionsCheck();
        check->SetValue(false);
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        check->ProcessWindowEvent(event);
    }

    ResampleJobMain doc;
    TestWizard* wizard = nullptr;
    PrintSizePage* printPage = nullptr;
    PixelSizePage* pixelPage = nullptr;
};

}  // namespace

TEST_F(SizePagesTest, TypingAWidthFillsTheHeightFromTheAspectRatio)
{
    pixelPage->OnEnter();
    EXPECT_EQ(pixelPage->GetWidthField()->GetValue(), 64);
    EXPECT_EQ(pixelPage->GetHeightField()->GetValue(), 48);
    EXPECT_TRUE(pixelPage->GetProportionsCheck()->GetValue());

    Type(pixelPage->GetWidthField(), 128);
    EXPECT_EQ(pixelPage->GetHeightField()->GetValue(), 96);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{128, 96}));

    Type(pixelPage->GetHeightField(), 24);  // the height leads now
    EXPECT_EQ(pixelPage->GetWidthField()->GetValue(), 32);
    EXPECT_EQ(doc.GetAspectMode(), kAspectWidthFollowsHeight);
    pixelPage->OnLeave(GrandixPageBase::kForward);
}

TEST_F(SizePagesTest, UncheckingProportionsKeepsBothSides)
{
    pixelPage->OnEnter();
    Type(pixelPage->GetWidthField(), 100);
    UntickProportions(pixelPage);
    Type(pixelPage->GetHeightField(), 10);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{100, 10}));
    pixelPage->OnLeave(GrandixPageBase::kForward);
}

TEST_F(SizePagesTest, InchToCentimetreConvertsTheShownValuesAndKeepsThePixels)
{
    printPage->OnEnter();
    Type(printPage->GetWidthField(), 8.5);
    const OutputPixelSize before = doc.GetPixelSize();

    wxChoice* units = printPage->GetUnitChoice();
    const int cm = units->FindString(FilterDoc::GetUnitName(vex::kUnitCm, true));
    ASSERT_NE(cm, wxNOT_FOUND);
    Choose(units, cm);

    EXPECT_NEAR(printPage->GetWidthField()->GetValue(), 21.59, 1e-9);
    EXPECT_EQ(doc.GetPixelSize(), before);
    printPage->OnLeave(GrandixPageBase::kForward);
}

TEST_F(SizePagesTest, ANewUnitConvertsBothSidesAndIsTheNextStartsUnit)
{
    // Without proportions the height is a value of its own, which the unit
    // change must convert as well as the width.
    vex_test::PrivateHome home;
    GrandixIdentity identity;
    vex::SetAppIdentity(&identity);
    printPage->OnEnter();
    UntickProportions(printPage);
    Type(printPage->GetWidthField(), 8.5);
    Type(printPage->GetHeightField(), 11);

    wxChoice* units = printPage->GetUnitChoice();
    const int cm = units->FindString(FilterDoc::GetUnitName(vex::kUnitCm, true));
    ASSERT_NE(cm, wxNOT_FOUND);
    Choose(units, cm);

    const SizeFields& sizes = doc.GetSizeFields();
    EXPECT_NEAR(sizes.values[kSizePrintWidth], 21.59, 1e-9);
    EXPECT_NEAR(sizes.values[kSizePrintHeight], 27.94, 1e-9);
    EXPECT_EQ(sizes.units[kSizePrintHeight], vex::kUnitCm);
    EXPECT_NEAR(printPage->GetHeightField()->GetValue(), 27.94, 1e-9);
    printPage->OnLeave(GrandixPageBase::kForward);

    const std::unique_ptr<vex::SettingsKeyTable> keys = CreateResizeSettingsKeys();
    SaveResizeSettings(*keys, doc);
    ResampleJobMain next;
    LoadResizeSettings(*keys, next);
    EXPECT_EQ(next.GetPrintWidthUnit(), vex::kUnitCm);
    EXPECT_EQ(next.GetPrintHeightUnit(), vex::kUnitCm);
    vex::SetAppIdentity(nullptr);
}

TEST_F(SizePagesTest, TheHighQualityRowKeepsThePrintSizeAndRaisesThePixels)
{
    printPage->OnEnter();
    wxChoice* rows = printPage->GetResolutionChoice();
    ASSERT_EQ(rows->GetCount(), 5u);
    EXPECT_EQ(rows->GetSelection(), 0);
    EXPECT_TRUE(rows->GetString(0).StartsWith(L"Don't change (")) << rows->GetString(0);
    const double width = printPage->GetWidthField()->GetValue();
    const OutputPixelSize before = doc.GetPixelSize();

    Choose(rows, 4);

    EXPECT_DOUBLE_EQ(printPage->GetWidthField()->GetValue(), width);
    const OutputPixelSize after = doc.GetPixelSize();
    EXPECT_GT(after.width, before.width);
    EXPECT_NEAR(double(after.width), width * 300.0, 1.0);
    printPage->OnLeave(GrandixPageBase::kForward);
}

TEST_F(SizePagesTest, TheHighResolutionRowSaysWhenItCutsTheSize)
{
    // 120 x 90 inches are 11520 x 8640 pixels at the source's 96 dpi, but
    // would be 36000 x 27000 at 300 dpi: the width is cut to the limit, the
    // height with it, and the page says so until the size fits again.
    printPage->OnEnter();
    wxStaticText* notice = printPage->GetLimitNotice();
    TypeText(printPage->GetWidthField(), L"120");
    EXPECT_FALSE(notice->IsShown());

    Choose(printPage->GetResolutionChoice(), 4);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{30000, 22500}));
    EXPECT_DOUBLE_EQ(printPage->GetWidthField()->GetValue(), 100.0);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_EQ(notice->GetLabelText(),
              wxString::Format(L"Each side can be at most %d pixels, so the size has been reduced.", 30000));

    // The typed 120 inches are kept: at 150 dpi they fit.
    Choose(printPage->GetResolutionChoice(), 3);
    EXPECT_EQ(doc.GetPixelSize(), (OutputPixelSize{18000, 13500}));
    EXPECT_FALSE(notice->IsShown());
    printPage->OnLeave(GrandixPageBase::kForward);
}

TEST_F(SizePagesTest, ASizeTypedBeyondTheLimitIsSaidToBeCutAndReadsAsCutAfterTab)
{
    // The 64 x 48 source at 96 dpi: 30000 pixels are 312.5 inches. A pixel
    // field takes no more than the limit; a side that follows the typed one
    // may pass it too. While the user types, the field keeps the typing;
    // Tab takes the focus away, and the field then shows the size used.
    const struct {
        const char* name;
        bool print;
        bool width;
        const wchar_t* typed;
        bool cut;
        const wchar_t* afterTab;
    } cases[] = {
        {"50000 pixels wide", false, true, L"50000", true, L"30000"},
        {"30000 pixels wide", false, true, L"30000", false, L"30000"},
        {"30000 pixels tall, 40000 wide", false, false, L"30000", true, L"22500"},
        {"22500 pixels tall, 30000 wide", false, false, L"22500", false, L"22500"},
        {"400 inches wide", true, true, L"400", true, L"312.50"},
        {"450 inches wide", true, true, L"450", true, L"312.50"},
        {"400 inches tall, 533.33 wide", true, false, L"400", true, L"234.375"},
        {"300 inches wide", true, true, L"300", false, L"300.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelPrintCommonPage* page = c.print ? static_cast<PixelPrintCommonPage*>(printPage) : pixelPage;
        page->OnEnter();
        SizeCtrl* field = Field(page, c.width);
        TypeText(field, c.typed);
        EXPECT_EQ(page->GetLimitNotice()->IsShown(), c.cut);
        const OutputPixelSize pixels = doc.GetPixelSize();
        EXPECT_LE(std::max(pixels.width, pixels.height), 30000u);
        EXPECT_EQ(field->GetTextField()->GetValue(), c.typed) << "the typing is left alone";

        wxFocusEvent tab(wxEVT_KILL_FOCUS, field->GetTextField()->GetId());
        tab.SetEventObject(field->GetTextField());
        field->GetTextField()->ProcessWindowEvent(tab);
        EXPECT_EQ(field->GetTextField()->GetValue(), c.afterTab);
        double used = c.width ? pixels.width : pixels.height;
        if (c.print)
            doc.GetPrintSize(c.width ? &used : nullptr, vex::kUnitInch, c.width ? nullptr : &used,
                             vex::kUnitInch);
        EXPECT_DOUBLE_EQ(field->GetValue(), used);
        page->OnLeave(GrandixPageBase::kForward);
        doc.ClearSizes();
    }
}

TEST_F(SizePagesTest, FieldsClampToTheirUnitsRange)
{
    struct Case {
        bool print;
        double typed;
        double shown;
    } cases[] = {{false, 0, 1}, {false, 50000, 30000}, {true, 0.001, 0.01}, {true, 40000, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PixelPrintCommonPage* page = c.print ? static_cast<PixelPrintCommonPage*>(printPage) : pixelPage;
        page->GetWidthField()->SetValue(c.typed, false);
        EXPECT_DOUBLE_EQ(page->GetWidthField()->GetValue(), c.shown);
    }
}

TEST_F(SizePagesTest, LeavingStopsTheTimerAndTheRender)
{
    printPage->OnEnter();
    EXPECT_TRUE(printPage->IsTimerRunning());
    printPage->OnLeave(GrandixPageBase::kForward);
    EXPECT_FALSE(printPage->IsTimerRunning());
    // Entering again works on a fresh timer and selection.
    printPage->OnEnter();
    EXPECT_TRUE(printPage->IsTimerRunning());
    printPage->StopPreview();
    EXPECT_FALSE(printPage->IsTimerRunning());
}

TEST_F(SizePagesTest, ThePurposePageChoosesTheSizePage)
{
    auto* purpose = new ImagePurposePage;
    purpose->Create(wizard);
    purpose->SetDocument(&doc);
    auto* after = new ImagePurposePage;  // any page after the size pages
    after->Create(wizard);
    purpose->SetPages(printPage, pixelPage, after);

    purpose->OnEnter();  // nothing set: print is preferred
    EXPECT_EQ(purpose->GetPurpose(), ImagePurposePage::kPrint);
    EXPECT_EQ(purpose->GetNext(), printPage);
    EXPECT_EQ(after->GetPrev(), printPage);

    doc.SetWidth(100, vex::kUnitPixels);
    purpose->OnEnter();
    EXPECT_EQ(purpose->GetPurpose(), ImagePurposePage::kScreen);
    EXPECT_EQ(purpose->GetNext(), pixelPage);
    EXPECT_EQ(after->GetPrev(), pixelPage);
}

TEST_F(SizePagesTest, TheSourceSizeSentenceUsesTheLanguagesUnitWords)
{
    // The 64 x 48 source has no resolution of its own: 96 dpi.
    const struct {
        const char* language;
        const wchar_t* inches;
        const wchar_t* dpi;
    } cases[] = {
        {"en_GB", L"inches", L"DPI"},
        {"de_DE", L"Inch", L"dpi"},
        {"ja_JP", L"\u30a4\u30f3\u30c1", L"dpi"},
        {"fr_FR", L"pouces", L"ppp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        MakePagesIn(c.language);
        printPage->OnEnter();
        const wxString expected = wxString::Format(
            vex::TranslateWx("The original size of the selected image is %s by %s %s, %s %s."), L"0.6667",
            L"0.5", c.inches, L"96", c.dpi);
        // The page wraps the sentence into lines, at blanks or between
        // Japanese characters.
        EXPECT_EQ(WithoutBlanks(printPage->GetSourceSizeText()->GetLabelText()), WithoutBlanks(expected));
        printPage->OnLeave(GrandixPageBase::kForward);
    }
}

TEST_F(SizePagesTest, SizeFieldsShowTheSameWholeValueInEveryLanguage)
{
    const struct {
        bool print;
        double value;
        const wchar_t* shown;
    } values[] = {
        {true, 16.9333, L"16.9333"},
        {true, 12.7, L"12.70"},
        // The widest a side can be at the source's 96 dpi.
        {true, 312.4999, L"312.4999"},
        {false, 30000, L"30000"},
    };
    for (const char* language : {"en_GB", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(language);
        MakePagesIn(language);
        for (const auto& v : values) {
            SCOPED_TRACE(v.shown);
            PixelPrintCommonPage* page = v.print ? static_cast<PixelPrintCommonPage*>(printPage) : pixelPage;
            page->OnEnter();
            LayOut(page);
            UntickProportions(page);
            Type(page->GetWidthField(), v.value);
            Type(page->GetHeightField(), v.value);
            for (SizeCtrl* field : {page->GetWidthField(), page->GetHeightField()}) {
                wxTextCtrl* text = field->GetTextField();
                EXPECT_EQ(text->GetValue(), v.shown);
                // Room for the whole text inside the field's frame.
                EXPECT_GE(text->GetSize().x, text->GetSizeFromTextSize(text->GetTextExtent(v.shown).x).x);
            }
            page->OnLeave(GrandixPageBase::kForward);
        }
    }
}
