/*
 * The page where the user chooses the image, by typing a path or picking it in an open dialog.
 * Each text change and each dialog result recheck the path on disk and set Next to match. OnEnter
 * fills the field from the document's filename when it has one. OnLeave going forward opens the
 * file into the wizard's document, unless loadedName_ shows the document already holds that same
 * file unchanged. The output path is kept across the open.
 */
#include "wizard/pages/chooseimagepage.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/document/filterdoc.h"
#include "imagecodec/codecregistry.h"
#include "vex/platform/specialfolders.h"
#include "vex/translate.h"
#include "wizard/app/filedialogpath.h"
#include "wizard/framework/rnwizard.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ChooseImagePage, GrandixPageBase)
    EVT_TEXT(wxID_ANY, ChooseImagePage::OnTextChanged)
    EVT_BUTTON(ChooseImagePage::kBrowseButtonId, ChooseImagePage::OnBrowse)
wxEND_EVENT_TABLE()
    // clang-format on

    wxString ChooseImagePage::GetTitle() const
{
    return vex::TranslateWx("Choose Image");
}

wxString ChooseImagePage::GetDescription() const
{
    return vex::TranslateWx("Choose the image you want to resize.");
}

void ChooseImagePage::CreateControls()
{
    wxBoxSizer* sizer = GetPageSizer();
    AddToSizer(
        AddText(vex::TranslateWx("Click 'Browse...' to browse the computer for the image you would like to "
                                 "resize. You can also type in the location and filename of the image.")),
        sizer);
    // The button uses kBrowseButtonId so the event table sends its clicks to OnBrowse.
    auto* browse = new wxButton(this, kBrowseButtonId, vex::TranslateWx("Browse..."), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, L"button");
    sizer->Add(browse, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 4);
    sizer->AddSpacer(4);
    AddToSizer(AddText(vex::TranslateWx("File name:")), sizer);
    // The field has wxID_ANY, which the EVT_TEXT entry with wxID_ANY matches, so every edit
    // reaches OnTextChanged.
    nameField_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, L"text");
    sizer->Add(nameField_, 0, wxEXPAND);
}

wxWindow* ChooseImagePage::GetInitialFocus() const
{
    return nameField_;
}

bool ChooseImagePage::HasExistingFile() const
{
    // An empty field gives false, so Next stays disabled until a real file is named.
    return wxFileExists(nameField_->GetValue());
}

bool ChooseImagePage::UpdateNextButton()
{
    const bool exists = HasExistingFile();
    EnableNextButton(exists);
    return exists;
}

void ChooseImagePage::OnTextChanged(wxCommandEvent& event)
{
    UpdateNextButton();
    // Skip lets the text event go on to other handlers as well.
    event.Skip();
}

void ChooseImagePage::OnBrowse(wxCommandEvent& /*event*/)
{
    // The dialog starts in the folder of what is typed so far, with volume and trailing separator
    // kept. For example, "C:\pics\a.jpg" gives "C:\pics\". A bare file name or empty text gives an
    // empty path, and the Documents folder is used instead.
    wxString folder = wxFileName(nameField_->GetValue()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (folder.empty())
        folder = vex::platform::GetSpecialFolder(vex::platform::kFolderDocuments).GetPath();
    wxFileDialog dialog(this, vex::TranslateWx("Open Image"), folder, wxString(),
                        wxString::FromUTF8(GetOpenFileFilter("").c_str()), wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, L"filedlg");
    // Cancelling the dialog leaves the field and Next as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    // SetValue, unlike ChangeValue, also sends a text event, so OnTextChanged runs too.
    nameField_->SetValue(GetChosenPath(dialog));
    UpdateNextButton();
}

void ChooseImagePage::OnEnter()
{
    // An empty document filename leaves the field as it is, for example with a name typed before
    // going back.
    if (ResampleJobMain* job = GetJob(); job && !job->GetFilename().empty())
        nameField_->SetValue(job->GetFilename());
    UpdateNextButton();
}

bool ChooseImagePage::OnLeave(int direction)
{
    // Going back opens nothing and is always allowed.
    if (direction == kBack)
        return true;
    ResampleJobMain* job = GetJob();
    if (job == nullptr)
        return false;
    const wxString typed = nameField_->GetValue();
    const wxFileName name(typed);
    // The document already holds this image, unless the file changed since
    // it was read, or a later page found it could not be read again: then
    // its header and pixels are read anew, like any new image.
    if (loadedName_.IsOk() && name.SameAs(loadedName_) && job->PeekSourceImage().HasFile() &&
        job->IsSourceUnchanged())
        return true;

    // The output path is read before the open and set back after it and ClearSizes, so loading a
    // new image leaves it as it was.
    const wxFileName outputPath = job->GetOutputPath();
    // A file that cannot be opened is reported by the load itself (the
    // toolkit shows the logged error when it is idle); the page stays.
    const bool opened = job->OpenImage(typed, wxString());
    // The sizes are cleared whether or not the open succeeded.
    job->ClearSizes();
    job->SetOutputPath(outputPath);
    // After a failure loadedName_ is not IsOk, so the shortcut above cannot be taken on the next
    // try.
    loadedName_ = opened ? name : wxFileName();
    return opened;
}
