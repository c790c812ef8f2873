#pragma once
// The resize wizard: it owns the one resize document of the program run,
// restores the user's last choices when it is built and stores them when a
// resize has finished, and shows the page's title and step in its title.
#include <memory>
#include <vector>

#include "wizard/rnwizard.h"

class ChooseImagePage;
class FinishedPage;
class GrandixPageBase;
class OutputNamePage;
class ResampleJobMain;
class WelcomePage;
class gxWizardApp;

class gxWizard : public rnAppWizard {
public:
    static constexpr int kStepCount = 7;

    gxWizard(wxWindow* parent, const wxBitmap& sideBitmap);
    ~gxWizard() override;

    ResampleJobMain* GetJob() const { return job_.get(); }
    // Whether a first size is asked for print rather than for the screen.
    bool GetPreferPrint() const { return preferPrint_; }

    void LoadSettings();
    void SaveSettings();
    // "Grandix 3 - <page title> [Step <step> of 7]"
    void SetStepTitle(const wxString& pageTitle, int step);

    void OnHelp() override {}
    void ShowAbout() override;

private:
    void OnPageChanged(wxWizardEvent& event);

    std::unique_ptr<ResampleJobMain> job_;
    bool preferPrint_ = true;

    wxDECLARE_EVENT_TABLE();
};

// The wizard's pages. Back and Next follow their links; Back on the
// finished page ("Continue") leads to the choose-image page.
struct WizardPages {
    WelcomePage* welcome = nullptr;
    ChooseImagePage* chooseImage = nullptr;
    OutputNamePage* outputName = nullptr;
    FinishedPage* finished = nullptr;

    std::vector<GrandixPageBase*> All() const;
};

// Creates the pages under the wizard, links them and sizes the wizard's
// page area to hold the largest.
WizardPages CreateWizardPages(gxWizard& wizard);

// Builds the resize wizard, runs it modally until the user finishes or
// cancels, and destroys it. When it returns no timer and no worker thread of
// the wizard is left.
void RunWizard(gxWizardApp& app);
