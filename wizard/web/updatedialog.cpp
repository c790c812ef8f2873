/*
 * Builds the Yes/No update question with a collapsible notes box. The constructor lays out the
 * icon and message, a rule, the standard buttons beside a Details toggle, and a read-only box
 * holding the notes, which starts hidden. OnButton turns each button into a modal result or into
 * ShowDetails, which refits the dialog around the box.
 */
#include "wizard/web/updatedialog.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include "vex/translate.h"

namespace {

using vex::TranslateWx;

wxString HiddenDetailsLabel()
{
    return TranslateWx("Details") + L" >>";
}

wxString ShownDetailsLabel()
{
    return L"<< " + TranslateWx("Details");
}

}  // namespace

// The title is the application's name, or empty when no application object exists yet.
dmUpdateDialog::dmUpdateDialog(const wxString& message, const wxString& details)
    : wxDialog(nullptr, wxID_ANY, wxTheApp ? wxTheApp->GetAppName() : wxString(), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    topSizer_ = new wxBoxSizer(wxVERTICAL);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetMessageBoxIcon(wxICON_QUESTION)));
    messageRow->Add(CreateTextSizer(message), wxSizerFlags().Border(wxLEFT, 10));
    topSizer_->Add(messageRow, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 10));

    topSizer_->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
                   wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 10));

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(CreateStdDialogButtonSizer(wxYES_NO));
    buttonRow->AddSpacer(25);
    buttonRow->AddStretchSpacer();
    detailsButton_ = new wxButton(this, wxID_ANY, HiddenDetailsLabel());
    buttonRow->Add(detailsButton_);
    topSizer_->Add(buttonRow, wxSizerFlags().Expand().Border(wxALL, 10));

    wxString text = details;
    text.Replace(L"<br>", L"\n");
    detailsText_ = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY);
    // Keeps the shown notes about 82 characters wide and 8 lines high; with characters 7 pixels
    // wide and 15 high that is 574 by 120 pixels.
    detailsText_->SetMinSize(wxSize(detailsText_->GetCharWidth() * 82, detailsText_->GetCharHeight() * 8));
    topSizer_->Add(detailsText_, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 10));
    // Hidden before SetSizerAndFit, so the first fit sizes the dialog without the notes.
    topSizer_->Hide(detailsText_);

    // Without a Cancel button the toolkit would turn Escape and the close box
    // into the affirmative Yes.
    SetEscapeId(wxID_NO);
    Bind(wxEVT_BUTTON, &dmUpdateDialog::OnButton, this);
    SetSizerAndFit(topSizer_);
    CentreOnScreen();
}

void dmUpdateDialog::ShowDetails(bool show)
{
    topSizer_->Show(detailsText_, show);
    detailsButton_->SetLabel(show ? ShownDetailsLabel() : HiddenDetailsLabel());
    // Fit grows the dialog for the notes; the minimum must shrink with them.
    SetMinSize(wxDefaultSize);
    Layout();
    Fit();
}

void dmUpdateDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_YES:
        EndModal(wxID_YES);
        return;
    case wxID_NO:
    case wxID_CANCEL:
        EndModal(wxID_NO);
        return;
    // Any other button is either the Details toggle or not this handler's, and the latter is
    // passed on.
    default:
        if (event.GetEventObject() == detailsButton_)
            ShowDetails(!detailsText_->IsShown());
        else
            event.Skip();
    }
}
