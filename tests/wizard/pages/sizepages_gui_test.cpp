// The purpose and size pages over the wizard's document: typed sizes keep
// the proportions, units convert without changing the pixels, resolution
// rows change the pixels, values are clamped, and the preview's timer and
// render stop when the page is left.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "../../common/resizebase/jobs_test_support.h"
#include "common/document/filterdoc.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "wizard/framework/rnwizard.h"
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

class SizePagesTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        ASSERT_TRUE(doc.OpenImage(Wx(WriteSource("source.bmp", 64, 48)), wxString()));
        wizard = new TestWizard;
        printPage = new PrintSizePage;
        printPage->Create(wizard);
        printPage->SetDocument(&doc);
        pixelPage = new PixelSizePage;
        pixelPage->Create(wizard);
        pixelPage->SetDocument(&doc);
    }
    void TearDown() override
    {
        wizard->Destroy();
        wxTheApp->ProcessIdle();
        JobTest::TearDown();
    }

    // A value typed into a field, as the field announces it.
    static void Type(SizeCtrl* field, double value) { field->SetValue(value, true); }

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
    pixelPage->GetProportionsCheck()->SetValue(false);
    wxCommandEvent event(wxEVT_CHECKBOX, pixelPage->GetProportionsCheck()->GetId());
    event.SetEventObject(pixelPage->GetProportionsCheck());
    pixelPage->GetProportionsCheck()->ProcessWindowEvent(event);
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
    EXPECT_EQ(purpose->GetPurposeBox()->GetSelection(), 0);
    EXPECT_EQ(purpose->GetNext(), printPage);
    EXPECT_EQ(after->GetPrev(), printPage);

    doc.SetWidth(100, vex::kUnitPixels);
    purpose->OnEnter();
    EXPECT_EQ(purpose->GetPurposeBox()->GetSelection(), 1);
    EXPECT_EQ(purpose->GetNext(), pixelPage);
    EXPECT_EQ(after->GetPrev(), pixelPage);
}
