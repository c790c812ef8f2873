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

namespace {
// The kind of notice that ShowMessage captions and marks as an error.
constexpr int kErrorNotice = 1;
}  // namespace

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

wxWindow* OutputNamePage::GetInitialFocus() const
{
    return nameField_;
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
    // A long folder takes as many lines as it needs, broken after its "/".
    SetPageText(folderLabel_, folder);
}

void OutputNamePage::UpdateNextButton()
{
    EnableNextButton(HasValidName());
}

void OutputNamePage::OnTextChanged(wxCommandEvent& event)
{
    typedName_ = true;
    proposedName_.clear();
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
    // A name this page proposed, for an image chosen before, is proposed
    // afresh for the image now chosen; a name the user typed or picked stays.
    const bool propose = name.empty() || (!proposedName_.empty() && name == proposedName_);
    if (propose)
        name = ProposeOutputName(job->GetFilename(), job->GetOutputFormat());
    ShowFolder(folder);
    nameField_->SetValue(name);
    proposedName_ = propose ? name : wxString();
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
    if (!CheckOutputName(output))
        return false;

    const wxString path = job->GetOutputFullPath();
    const bool exists = wxFileExists(path);
    if (exists && typedName_) {
        if (!AskYesNo(wxString::Format(OverwriteQuestionText(), path), nullptr, wxString()))
            return false;
    }
    // The job replaces a file only when the user agreed to it here or in the
    // Save As dialog; otherwise a file that appears meanwhile stays.
    job->SetExistsPolicy(exists ? kExistsOverwrite : kExistsFail);
    return true;
}

bool OutputNamePage::CheckOutputName(const wxFileName& output)
{
    // Said here rather than after the confirmation, when the job could not
    // make its file, or after the whole job, when it could not be renamed.
    const OutputNameProblem problem = FindOutputNameProblem(output);
    if (problem.message == nullptr)
        return true;
    ShowMessage(kErrorNotice, wxString::Format(vex::TranslateWx(problem.message), problem.subject),
                GetWizard(), wxString());
    return false;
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
