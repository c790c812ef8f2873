#include "wizard/gxwizard.h"

#include "common/document/filterdoc.h"
#include "common/method/filter.h"
#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/chooseimagepage.h"
#include "wizard/dmapp.h"
#include "wizard/finishedpage.h"
#include "wizard/gxwizardapp.h"
#include "wizard/outputnamepage.h"
#include "wizard/resizesettings.h"
#include "wizard/sidepicture.h"
#include "wizard/welcomepage.h"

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
    preferPrint_ = LoadResizeSettings(*GetSettingsKeys(), *job_);
}

void gxWizard::SaveSettings()
{
    SaveResizeSettings(*GetSettingsKeys(), *job_);
}

void gxWizard::SetStepTitle(const wxString& pageTitle, int step)
{
    const wxString stepText = wxString::Format(vex::TranslateWx("Step %d of %d"), step, kStepCount);
    SetTitle(wxString::Format(L"%s - %s [%s]", GetApplicationName(), pageTitle, stepText));
}

void gxWizard::ShowAbout()
{
    ShowAboutBox(this);
}

void gxWizard::OnPageChanged(wxWizardEvent& event)
{
    if (auto* page = dynamic_cast<GrandixPageBase*>(event.GetPage()))
        SetStepTitle(page->GetTitle(), page->GetPageNumber());
    event.Skip();
}

std::vector<GrandixPageBase*> WizardPages::All() const
{
    return {welcome, chooseImage, outputName, finished};
}

namespace {

template <typename Page> Page* CreatePage(gxWizard& wizard)
{
    auto* page = new Page;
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
    pages.outputName = CreatePage<OutputNamePage>(wizard);
    pages.finished = CreatePage<FinishedPage>(wizard);

    Link(pages.welcome, pages.chooseImage);
    Link(pages.chooseImage, pages.outputName);
    // The output-name page is the last page of the chain until the pages
    // between it and the finished page (size, confirmation) exist: its
    // Next then ends the wizard.
    pages.finished->SetPrev(pages.chooseImage);

    wxSize pageSize;
    for (GrandixPageBase* page : pages.All())
        pageSize.IncTo(page->GetBestSize());
    wizard.SetPageSize(pageSize);
    return pages;
}

void RunWizard(gxWizardApp& app)
{
    auto* wizard = new gxWizard(nullptr, CreateSidePicture());
    app.SetWizard(wizard);
    const WizardPages pages = CreateWizardPages(*wizard);
    wizard->RunWizard(pages.welcome);
    // Deleted when the toolkit is idle; that ends the main loop, which has
    // no other window.
    wizard->Destroy();
    app.SetWizard(nullptr);
}
