/*
 * The last page, shown after the output was written. Entering it hides Cancel and stores the
 * wizard's settings. It relabels Back as Continue and Next as Finish. Going back empties the
 * output file name but keeps its folder, and shows Cancel again before the wizard returns to the
 * page linked as previous.
 */
#include "wizard/pages/finishedpage.h"

#include <wx/button.h>

#include "common/document/filterdoc.h"
#include "vex/translate.h"
#include "wizard/pages/gxwizard.h"

wxString FinishedPage::GetTitle() const
{
    return vex::TranslateWx("Finished Resizing");
}

wxString FinishedPage::GetDescription() const
{
    return vex::TranslateWx("The image has been resized succesfully.");
}

wxString FinishedPage::GetFooterText() const
{
    return vex::TranslateWx(
        "Click 'Continue' if you want to resize another image.\nClick 'Finish' if you want to "
        "close the wizard.");
}

void FinishedPage::SetBackLabel()
{
    SetButtonLabel(wxID_BACKWARD, vex::TranslateWx("Continue"));
}

void FinishedPage::SetNextLabel()
{
    SetButtonLabel(wxID_FORWARD, vex::TranslateWx("Finish"));
}

void FinishedPage::ShowCancelButton(bool show)
{
    if (wxButton* cancel = GetWizard()->FindButton(wxID_CANCEL)) {
        cancel->Show(show);
        GetWizard()->Layout();
    }
}

void FinishedPage::OnEnter()
{
    // Nothing is left to cancel.
    ShowCancelButton(false);
    if (gxWizard* wizard = GetResizeWizard())
        wizard->SaveSettings();
}

bool FinishedPage::OnLeave(int direction)
{
    if (direction == kBack) {
        // Another image: the output stays in the same folder, and the
        // output-name page proposes a fresh name there.
        if (ResampleJobMain* job = GetJob()) {
            // Only the name is cleared: for example, "C:\out\photo.jpg" becomes "C:\out\".
            wxFileName output = job->GetOutputPath();
            output.SetFullName(wxString());
            job->SetOutputPath(output);
        }
        ShowCancelButton(true);
    }
    // Both directions are always allowed.
    return true;
}
