#pragma once
// Step 2: the image to resize, typed or picked in an open dialog. Next is
// enabled only while the name names an existing file; going forward opens
// the image into the wizard's document.
#include <wx/filename.h>

#include "wizard/pages/grandixpagebase.h"

class wxTextCtrl;

class ChooseImagePage : public GrandixPageBase {
public:
    static constexpr int kBrowseButtonId = 6099;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 2; }
    wxString GetDescription() const override;
    void OnEnter() override;
    bool OnLeave(int direction) override;

    wxTextCtrl* GetNameField() const { return nameField_; }
    bool HasExistingFile() const;

protected:
    void CreateControls() override;

private:
    // Enables Next exactly while the name names an existing file.
    bool UpdateNextButton();
    void OnTextChanged(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    // The file this page last opened into the document; empty after a
    // failed open, so that every new attempt really opens.
    wxFileName loadedName_;
    wxTextCtrl* nameField_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
