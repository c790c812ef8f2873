#include "wizard/gxwizardapp.h"

#include <memory>

#include "common/method/filter.h"
#include "common/method/filtertrellis.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/metadata.h"
#include "vex/translate.h"
#include "vex/vexthread.h"
#include "wizard/appversion.h"
#include "wizard/gxwizard.h"

gxWizardApp::gxWizardApp() = default;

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
    vex::StartLanguage();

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
    ShutdownMetadataSupport();
    RemoveLibraryHooks();
    vex::SetAppIdentity(nullptr);
    return rnImageApp::OnExit();
}
