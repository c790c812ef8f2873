#include "wizard/web/askupdatedialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "wizard/app/dmapp.h"
#include "wizard/web/updateprefspanel.h"

dmAskUpdateDialog::dmAskUpdateDialog(wxWindow* parent, const wxString& question)
    : wxDialog(parent, wxID_ANY, GetApplicationName())
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (!question.empty())
        column->Add(new wxStaticText(this, wxID_ANY, question), 0, wxALL, 10);
    // Without "Check Now": the question's Yes is that button here.
    m_panel = new dmUpdatePrefsPanel(this, false);
    column->Add(m_panel, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxYES_NO), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    // Escape answers No like the No button (and saves the panel too): the
    // question has no third answer.
    SetEscapeId(wxID_NO);
    Bind(wxEVT_BUTTON, &dmAskUpdateDialog::OnButton, this);
}

void dmAskUpdateDialog::OnButton(wxCommandEvent& event)
{
    m_panel->SaveValues();
    EndModal(event.GetId() == wxID_YES ? wxID_YES : wxID_NO);
}
