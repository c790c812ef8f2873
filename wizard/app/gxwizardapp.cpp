#include "wizard/app/gxwizardapp.h"

#include <memory>

#include "common/method/filter.h"
#include "common/method/filtertrellis.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/metadata.h"
#include "vex/messagelanguage.h"
#include "vex/translate.h"
#include "vex/vexthread.h"
#include "wizard/app/appversion.h"
#include "wizard/framework/sidepicture.h"
#include "wizard/pages/gxwizard.h"
#include "wizard/pages/sizepages.h"
#include "wizard/pages/welcomepage.h"

namespace {

// Builds the resize wizard, runs it modally until the user finishes or
// cancels, and destroys it. When it returns no timer and no worker thread of
// the wizard is left.
void RunWizard(gxWizardApp& app)
{
    auto* wizard = new gxWizard(nullptr, CreateSidePicture());
    app.SetWizard(wizard);
    const WizardPages pages = CreateWizardPages(*wizard);
    wizard->RunWizard(pages.welcome);
    // Cancel ends the wizard without leaving the page: the preview's timer
    // and render must not outlive the run, nor meet the teardown.
    pages.printSize->StopPreview();
    pages.pixelSize->StopPreview();
    // Deleted when the toolkit is idle; that ends the main loop, which has
    // no other window.
    wizard->Destroy();
    app.SetWizard(nullptr);
}

}  // namespace

gxWizardApp::gxWizardApp() = default;

gxWizardApp::~gxWizardApp() = default;

wxString gxWizardApp::GetVersion() const
{
    return wxString::FromUTF8(kGrandixVersion);
}

bool gxWizardApp::InitApplication()
{
    SetVendorName(kGrandixVendorName);
    SetAppName(kGrandixApplicationName);
    vex::SetAppIdentity(&identity_);

    RegisterCodecs();
    InitMetadataSupport();
    RegisterMethod(std::make_unique<FilterTrellis>());
    // An empty code reads the stored "/Language" ("EN_US": the system's).
    // The toolkit's own texts (Yes and No, its dialogs' words) follow it.
    messageLanguage_ = std::make_unique<vex::MessageLanguage>(vex::StartLanguage());

    // When the wizard returns no timer and no worker thread is left, so the
    // registries can go while the closed wizard waits to be deleted at idle.
    RunWizard(*this);

    UnregisterAllMethods();  // also deletes the preview cache
    DeleteAllCodecs();
    return true;
}

int gxWizardApp::OnExit()
{
    vex::DisableThreads();
    messageLanguage_.reset();
    ShutdownMetadataSupport();
    RemoveLibraryHooks();
    vex::SetAppIdentity(nullptr);
    return rnImageApp::OnExit();
}
