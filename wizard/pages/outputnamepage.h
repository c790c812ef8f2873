#pragma once
// Step 5: the folder, name and format of the resized image. A name typed
// without a full path goes into the folder shown; the extension chooses the
// format; an existing file is only replaced after the user agreed.
#include <wx/filename.h>

#include "wizard/pages/grandixpagebase.h"

class wxTextCtrl;

class OutputNamePage : public GrandixPageBase {
public:
    static constexpr int kBrowseButtonId = 6099;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 5; }
    wxString GetDescription() const override;
    void OnEnter() override;
    bool OnLeave(int direction) override;
    // The name field: Return there goes on, on Browse... it opens a dialog.
    wxWindow* GetInitialFocus() const override;

    wxTextCtrl* GetNameField() const { return nameField_; }
    const wxString& GetFolder() const { return folder_; }
    wxFileName BuildOutputFileName() const;
    bool HasValidName() const;

protected:
    void CreateControls() override;

private:
    void ShowFolder(const wxString& folder);
    // A name the file cannot be written under (see FindOutputNameProblem)
    // is reported; the answer is whether the output may go there.
    bool CheckOutputName(const wxFileName& output);
    void UpdateNextButton();
    void OnTextChanged(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    wxStaticText* folderLabel_ = nullptr;
    // The folder shown; kept here because a label's text is no place to
    // read a path back from.
    wxString folder_;
    wxTextCtrl* nameField_ = nullptr;
    // The name was typed (not picked in the Save As dialog, which asked
    // about an existing file itself).
    bool typedName_ = true;
    // The name this page proposed and nobody changed since; empty once the
    // user typed or picked a name.
    wxString proposedName_;

    wxDECLARE_EVENT_TABLE();
};
