#include "wizard/pages/myprogressdialog.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "common/resizebase/resizebase.h"
#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/messageboxes.h"

MyDialog::MyDialog(wxWindow* parent, ResizeBase* job)
    : wxDialog(parent, wxID_ANY, GetApplicationName()), dialogJob(job), m_keptLog(wxLog::GetActiveTarget())
{
    // Labelled like the wizard's own progress dialog's button.
    m_abortButton = new wxButton(this, wxID_ABORT, vex::TranslateWx("Cancel"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_abortButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizerAndFit(column);
    m_abortButton->Bind(wxEVT_BUTTON, &MyDialog::OnAbort, this);
}

MyDialog::~MyDialog()
{
    // The kept target becomes active again. The one active now is deleted
    // only when it is another: deleting the kept one would leave the
    // toolkit logging into freed memory.
    wxLog* active = wxLog::SetActiveTarget(m_keptLog);
    if (active != m_keptLog)
        delete active;
}

void MyDialog::OnAbort(wxCommandEvent& event)
{
    if (dialogJob) {
        if (!AskYesNo(vex::TranslateWx("Are you sure you want to abort?"), this, wxString())) {
            event.Skip();
            return;
        }
        m_abortButton->Disable();
        dialogJob->Abort();
    }
    EndModal(0);
}
