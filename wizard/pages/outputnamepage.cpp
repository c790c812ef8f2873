#include "wizard/pages/outputnamepage.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/document/filterdoc.h"
#include "vex/platform/specialfolders.h"
#include "vex/translate.h"
#include "wizard/app/messageboxes.h"
#include "wizard/app/saveasdialog.h"
#include "wizard/framework/rnwizard.h"
#include "wizard/pages/outputname.h"

// clang-format off
wxBEGIN_EVENT_TABLE(OutputNamePage, GrandixPageBase)
    EVT_TEXT(wxID_ANY, OutputNamePage::OnTextChanged)
    EVT_BUTTON(OutputNamePage::kBrowseButtonId, OutputNamePage::OnBrowse)
wxEND_EVENT_TABLE()
    // clang-format on

    wxString OutputNamePage::GetTitle() const
{
    return vex::TranslateWx("Choose name");
}

wxString OutputNamePage::GetDescription() const
{
    return vex::TranslateWx("Choose a name for the resized image.");
}

void OutputNamePage::CreateControls()
{
    typedName_ = true;
    wxBoxSizer* sizer = GetPageSizer();
    AddToSizer(AddText(vex::TranslateWx("Type the name you want to use for the new resized image, or click "
                                        "'Browse...' to browse the computer.")),
               sizer);
    AddToSizer(AddText(vex::TranslateWx("The current default folder is:")), sizer);
    folderLabel_ = AddText(wxString());
    folderLabel_->SetFont(folderLabel_->GetFont().Bold());
    AddToSizer(folderLabel_, sizer);
    sizer->AddSpacer(16);
    auto* browse = new wxButton(this, kBrowseButtonId, vex::TranslateWx("Browse..."), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, L"button");
    sizer->Add(browse, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddSpacer(8);
    nameField_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, L"text");
    sizer->Add(nameField_, 0, wxEXPAND);
}

wxFileName OutputNamePage::BuildOutputFileName() const
{
    return ::BuildOutputFileName(nameField_->GetValue(), folder_);
}

bool OutputNamePage::HasValidName() const
{
    return BuildOutputFileName().HasName();
}

void OutputNamePage::ShowFolder(const wxString& folder)
{
    folder_ = folder;
    // As plain text: a '&' in a folder name is no access key. A long folder
    // takes as many lines as it needs.
    folderLabel_->SetLabelText(folder);
    const int width = folderLabel_->GetMinSize().x;
    folderLabel_->Wrap(width);
    folderLabel_->SetMinSize(wxSize(width, folderLabel_->GetBestSize().y));
    Layout();
}

void OutputNamePage::UpdateNextButton()
{
    EnableNextButton(HasValidName());
}

void OutputNamePage::OnTextChanged(wxCommandEvent& event)
{
    typedName_ = true;
    UpdateNextButton();
    event.Skip();
}

void OutputNamePage::OnEnter()
{
    ResampleJobMain* job = GetJob();
    if (job == nullptr)
        return;
    const wxFileName output = job->GetOutputPath();
    wxString folder = output.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    wxString name = output.GetFullName();
    if (folder.empty() || folder == L":")
        folder = vex::platform::GetSpecialFolder(vex::platform::kFolderDocuments)
                     .GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (name.empty())
        name = ProposeOutputName(job->GetFilename(), job->GetOutputFormat());
    ShowFolder(folder);
    nameField_->SetValue(name);
    UpdateNextButton();
}

bool OutputNamePage::OnLeave(int direction)
{
    ResampleJobMain* job = GetJob();
    if (job == nullptr)
        return true;
    const wxFileName output = BuildOutputFileName();
    job->SetOutputPath(output);
    job->SetOutputFormat(ChooseOutputFormat(output.GetExt(), job->GetOutputFormat()));
    if (direction != kForward)
        return true;

    const wxString path = job->GetOutputFullPath();
    const bool exists = wxFileExists(path);
    if (exists && typedName_) {
        const wxString question =
            wxString::Format(vex::TranslateWx("'%s' already exists.\nDo you want to overwrite it?"), path);
        if (!AskYesNo(question, nullptr, wxString()))
            return false;
    }
    // The job replaces a file only when the user agreed to it here or in the
    // Save As dialog; otherwise a file that appears meanwhile stays.
    job->SetExistsPolicy(exists ? kExistsOverwrite : kExistsFail);
    return true;
}

void OutputNamePage::OnBrowse(wxCommandEvent& /*event*/)
{
    wxFileName output = BuildOutputFileName();
    wxString format;
    if (!SaveAsDialog(output, format))
        return;
    ShowFolder(output.GetPath(wxPATH_GET_VOLUME));
    nameField_->SetValue(output.GetFullName());
    typedName_ = false;
    if (ResampleJobMain* job = GetJob())
        job->SetOutputFormat(format);
}
