#pragma once
// wizard/pages: the resize wizard, its remembered settings, its seven pages and the resize run it starts.
//
// The resize wizard: it owns the one resize document of the program run,
// restores the user's last choices when it is built and stores them when a
// resize has finished, and shows the page's title and step in its title.
#include <memory>
#include <vector>

#include "wizard/framework/rnwizard.h"

class ChooseImagePage;
class ConfirmationPage;
class ImagePurposePage;
class PixelSizePage;
class PrintSizePage;
class FinishedPage;
class GrandixPageBase;
class OutputNamePage;
class ResampleJobMain;
class WelcomePage;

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
    ImagePurposePage* imagePurpose = nullptr;
    PrintSizePage* printSize = nullptr;
    PixelSizePage* pixelSize = nullptr;
    OutputNamePage* outputName = nullptr;
    ConfirmationPage* confirmation = nullptr;
    FinishedPage* finished = nullptr;

    std::vector<GrandixPageBase*> All() const;
};

// Creates the pages under the wizard, links them and sizes the wizard's
// page area to hold the largest.
WizardPages CreateWizardPages(gxWizard& wizard);
