/*
 * Builds the welcome page's controls and handles its two events. CreateControls stacks three
 * paragraphs of text, with the language choice under the second and the update button under the
 * third. The event table ties the two control IDs declared in the header to the private handlers.
 * A language pick goes to the wizard by its list index, and the button starts the update check.
 */
#include "wizard/pages/welcomepage.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/framework/rnwizard.h"

// clang-format off
wxBEGIN_EVENT_TABLE(WelcomePage, GrandixPageBase)
    EVT_CHOICE(WelcomePage::kLanguageChoiceId, WelcomePage::OnLanguageChoice)
    EVT_BUTTON(WelcomePage::kUpdateButtonId, WelcomePage::OnCheckForUpdate)
wxEND_EVENT_TABLE()
    // clang-format on

    wxString WelcomePage::GetTitle() const
{
    return vex::TranslateWx("Welcome");
}

wxString WelcomePage::GetDescription() const
{
    return wxString::Format(vex::TranslateWx("Welcome to %s."), GetApplicationName());
}

void WelcomePage::CreateControls()
{
    wxBoxSizer* sizer = GetPageSizer();
    AddToSizer(
        AddText(vex::TranslateWx("This wizard allows you to resize an image in a fast and simple way. It "
                                 "features the patented Trellis technology, guaranteeing the best possible "
                                 "result.")),
        sizer);
    // This and the later stretch spacer share the leftover height equally, one above and one below
    // the language block.
    sizer->AddStretchSpacer(1);
    AddToSizer(
        AddText(vex::TranslateWx("This software supports multiple languages. If you want to change the "
                                 "current language select it from the list.")),
        sizer);
    languageChoice_ = new wxChoice(this, kLanguageChoiceId, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                   wxDefaultValidator, L"choice");
    // Rows are appended in language-index order, so a row's position is the index that
    // vex::GetCurrentLanguage returns and the wizard receives; e.g. row 2 stands for language 2.
    for (int language = 0; language < vex::GetLanguageCount(); ++language)
        languageChoice_->Append(vex::GetLanguageName(language));
    languageChoice_->SetSelection(vex::GetCurrentLanguage());
    sizer->Add(languageChoice_, 0, wxEXPAND);
    sizer->AddStretchSpacer(1);
    AddToSizer(
        AddText(vex::TranslateWx("We want to offer you the best software available therefore we spend much "
                                 "effort in updating the software on a regular basis. Click on 'Check for "
                                 "Update' to find out if a newer version of the software is available.")),
        sizer);
    sizer->AddSpacer(4);
    updateButton_ = new wxButton(this, kUpdateButtonId, vex::TranslateWx("Check for Update"),
                                 wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, L"button");
    sizer->Add(updateButton_, 0, wxALIGN_LEFT);
}

void WelcomePage::OnLanguageChoice(wxCommandEvent& event)
{
    // wxNOT_FOUND is not a language index, so such a selection is dropped.
    if (event.GetSelection() != wxNOT_FOUND)
        GetWizard()->OnLanguageChoice(event.GetSelection());
}

void WelcomePage::OnCheckForUpdate(wxCommandEvent& event)
{
    StartUpdateCheck();
    // Skip lets the click travel on to any further handler after the check has started.
    event.Skip();
}
