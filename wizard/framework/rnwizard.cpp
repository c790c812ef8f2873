#include "wizard/framework/rnwizard.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/messageboxes.h"
#include "wizard/framework/opaquebackground.h"

rnWizard::rnWizard(wxWindow* parent, const wxBitmap& sideBitmap)
{
    Create(parent, wxID_ANY, wxString(), sideBitmap, wxDefaultPosition,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
}

// clang-format off
wxBEGIN_EVENT_TABLE(rnAppWizard, rnWizard)
    EVT_BUTTON(wxID_ABOUT, rnAppWizard::OnAboutButton)
    EVT_WIZARD_CANCEL(wxID_ANY, rnAppWizard::OnCancel)
    EVT_WIZARD_HELP(wxID_ANY, rnAppWizard::OnHelpEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    rnAppWizard::rnAppWizard(wxWindow* parent, const wxBitmap& sideBitmap)
    : rnWizard(parent, sideBitmap)
{
    aboutButton_ = new wxButton(this, wxID_ABOUT, vex::TranslateWx("About"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, L"button");
    PlaceAboutButton();
    // A dialog over the wizard (the progress, a question) may uncover any
    // part of it, also between its buttons.
    PaintTopLevelBackground(*this);
    if (wxButton* next = FindButton(wxID_FORWARD)) {
        wxFont bold = next->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        next->SetFont(bold);
    }
}

rnAppWizard::~rnAppWizard() = default;

wxButton* rnAppWizard::FindButton(int id) const
{
    return dynamic_cast<wxButton*>(FindWindow(id));
}

// The toolkit right-aligns its button row. The About button belongs at the
// left edge, also when the wizard grows, so the row is stretched to the full
// width and gets the About button and a stretching space in front.
void rnAppWizard::PlaceAboutButton()
{
    wxButton* cancel = FindButton(wxID_CANCEL);
    wxSizer* row = cancel ? cancel->GetContainingSizer() : nullptr;
    wxSizerItem* rowItem = row && GetSizer() ? GetSizer()->GetItem(row, true) : nullptr;
    if (rowItem == nullptr)
        return;
    rowItem->SetFlag((rowItem->GetFlag() & ~wxALIGN_RIGHT) | wxEXPAND);
    row->Insert(0, aboutButton_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->InsertStretchSpacer(1);
}

void rnAppWizard::OnAboutButton(wxCommandEvent& /*event*/)
{
    ShowAbout();
}

void rnAppWizard::OnCancel(wxWizardEvent& event)
{
    if (cancelConfirmed_ || GetCurrentPage() == nullptr)
        return;
    if (AskYesNo(vex::TranslateWx("Are you sure you want to abort?"), this, wxString()))
        cancelConfirmed_ = true;
    else
        event.Veto();
}

void rnAppWizard::OnHelpEvent(wxWizardEvent& /*event*/)
{
    OnHelp();
}

void rnAppWizard::OnLanguageChoice(int language)
{
    if (pendingLanguage_ < 0)
        pendingLanguage_ = vex::GetCurrentLanguage();
    if (language == pendingLanguage_ || language < 0 || language >= vex::GetLanguageCount())
        return;
    pendingLanguage_ = language;
    // The notice speaks the chosen language; the language tables are
    // constant, so nothing of the running interface changes for it.
    const wxString notice = wxString::FromUTF8(
        vex::TranslateFor("This setting will be effective the next time the program is run.", language));
    vex::WriteLanguage(wxString::FromUTF8(vex::GetLanguageCode(language)));
    ShowMessageBox(notice, MessageBoxLook{GetApplicationName(), wxOK | wxCENTRE}, nullptr);
}
