/*
 * Builds the resize wizard around one ResampleJobMain document. The constructor gives the document
 * the method from CreateMethod(0) and then fills it from the stored settings. CreateWizardPages
 * creates the eight pages and gives the document to the pages that edit or show it. It links the
 * pages into a chain that branches after the image-purpose page into the print-size and pixel-size
 * pages and joins again at the output-name page. Each page change puts the page's title and step
 * number into the window title.
 */
#include "wizard/pages/gxwizard.h"

#include "common/document/filterdoc.h"
#include "common/method/filter.h"
#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/pages/chooseimagepage.h"
#include "wizard/pages/confirmationpage.h"
#include "wizard/pages/finishedpage.h"
#include "wizard/pages/outputnamepage.h"
#include "wizard/pages/resizesettings.h"
#include "wizard/pages/sizepages.h"
#include "wizard/pages/welcomepage.h"

// clang-format off
wxBEGIN_EVENT_TABLE(gxWizard, rnAppWizard)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, gxWizard::OnPageChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    gxWizard::gxWizard(wxWindow* parent, const wxBitmap& sideBitmap)
    : rnAppWizard(parent, sideBitmap), job_(std::make_unique<ResampleJobMain>())
{
    settingsKeys_ = CreateResizeSettingsKeys();
    std::unique_ptr<Filter> method = CreateMethod(0);
    if (method)
        job_->SetMethod(*method);
    // The method object is needed only for SetMethod and is passed to DeleteMethod right after.
    DeleteMethod(&method);
    LoadSettings();
}

gxWizard::~gxWizard()
{
    // The pages show the document: they go before it does.
    DestroyChildren();
}

void gxWizard::LoadSettings()
{
    // The returned choice is kept in preferPrint_, which CreateWizardPages hands to the
    // image-purpose page.
    preferPrint_ = LoadResizeSettings(*GetSettingsKeys(), *job_);
}

void gxWizard::SaveSettings()
{
    SaveResizeSettings(*GetSettingsKeys(), *job_);
}

void gxWizard::SetStepTitle(const wxString& pageTitle, int step)
{
    // For the choose-image page, step is 2, so the title reads the application name, then " -
    // Choose Image [Step 2 of ", then kStepCount and "]".
    const wxString stepText = wxString::Format(vex::TranslateWx("Step %d of %d"), step, kStepCount);
    SetTitle(wxString::Format(L"%s - %s [%s]", GetApplicationName(), pageTitle, stepText));
}

void gxWizard::ShowAbout()
{
    ShowAboutBox(this);
}

void gxWizard::OnPageChanged(wxWizardEvent& event)
{
    // Pages that are not a GrandixPageBase leave the title as it was.
    if (auto* page = dynamic_cast<GrandixPageBase*>(event.GetPage()))
        SetStepTitle(page->GetTitle(), page->GetPageNumber());
    event.Skip();
}

std::vector<GrandixPageBase*> WizardPages::All() const
{
    return {welcome, chooseImage, imagePurpose, printSize, pixelSize, outputName, confirmation, finished};
}

namespace {

template <typename Page> Page* CreatePage(gxWizard& wizard)
{
    auto* page = new Page;
    // Create builds the page's header, controls and footer, so its best size is known when the
    // page area is sized below.
    page->Create(&wizard);
    return page;
}

// Each link sets the first page's next page and the second's previous page.
void Link(wxWizardPageSimple* first, wxWizardPageSimple* second)
{
    first->SetNext(second);
    second->SetPrev(first);
}

}  // namespace

WizardPages CreateWizardPages(gxWizard& wizard)
{
    WizardPages pages;
    pages.welcome = CreatePage<WelcomePage>(wizard);
    pages.chooseImage = CreatePage<ChooseImagePage>(wizard);
    pages.imagePurpose = CreatePage<ImagePurposePage>(wizard);
    pages.printSize = CreatePage<PrintSizePage>(wizard);
    pages.pixelSize = CreatePage<PixelSizePage>(wizard);
    pages.outputName = CreatePage<OutputNamePage>(wizard);
    pages.confirmation = CreatePage<ConfirmationPage>(wizard);
    pages.finished = CreatePage<FinishedPage>(wizard);

    ResampleJobMain* doc = wizard.GetJob();
    pages.imagePurpose->SetDocument(doc);
    pages.imagePurpose->SetPreferPrint(wizard.GetPreferPrint());
    pages.imagePurpose->SetPages(pages.printSize, pages.pixelSize, pages.outputName);
    pages.printSize->SetDocument(doc);
    pages.pixelSize->SetDocument(doc);
    pages.confirmation->SetDocument(doc);

    Link(pages.welcome, pages.chooseImage);
    Link(pages.chooseImage, pages.imagePurpose);
    Link(pages.imagePurpose, pages.printSize);
    // The second Link replaces the purpose page's next page with pixelSize, while each size page
    // gets the purpose page as its previous page.
    Link(pages.imagePurpose, pages.pixelSize);
    Link(pages.printSize, pages.outputName);
    // The output-name page's previous page ends up as pixelSize, because this Link runs after the
    // one from printSize.
    Link(pages.pixelSize, pages.outputName);
    Link(pages.outputName, pages.confirmation);
    Link(pages.confirmation, pages.finished);
    // Back on the finished page ("Continue") starts with a new image.
    pages.finished->SetPrev(pages.chooseImage);

    wxSize pageSize;
    // IncTo keeps the larger width and height each time. For example, best sizes 400x300 and
    // 450x280 give 450x300, so every page fits the shared page area.
    for (GrandixPageBase* page : pages.All())
        pageSize.IncTo(page->GetBestSize());
    wizard.SetPageSize(pageSize);
    return pages;
}
