#pragma once
// The Grandix application: brings the libraries up, runs the resize wizard
// once and takes everything down again.
#include <memory>

#include "wizard/app/grandixidentity.h"
#include "wizard/app/rnimageapp.h"

class gxWizard;

namespace vex {
class MessageLanguage;
}

class gxWizardApp : public rnImageApp {
public:
    gxWizardApp();
    ~gxWizardApp() override;

    bool InitApplication() override;
    int OnExit() override;

    // The product as the About box names it, after the vendor; the settings
    // go by the application name (grandixidentity.h).
    wxString GetProductName() const override { return L"Grandix"; }
    int GetProductId() const override { return 1; }
    wxString GetVersion() const override;
    // Files handed over by the system are ignored: the wizard asks for its image.
    void OpenFile(const wxString& /*path*/, int /*flags*/) override {}

    // The running wizard while RunWizard runs it, else null.
    gxWizard* GetWizard() const { return wizard_; }
    void SetWizard(gxWizard* wizard) { wizard_ = wizard; }

private:
    GrandixIdentity identity_;
    // The process's message language: that of the interface, from start-up to exit.
    std::unique_ptr<vex::MessageLanguage> messageLanguage_;
    gxWizard* wizard_ = nullptr;
};
