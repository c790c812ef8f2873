/*
 * Declares the welcome page with its fixed page number 1, and the IDs by which the source file's
 * event table routes the language choice and the update button to their private handlers.
 */
#pragma once
// Step 1: the greeting, the choice of the interface language and the
// update check.
#include "wizard/pages/grandixpagebase.h"

class wxButton;
class wxChoice;

class WelcomePage : public GrandixPageBase {
public:
    static constexpr int kLanguageChoiceId = 6000;
    static constexpr int kUpdateButtonId = 5999;

    wxString GetTitle() const override;
    int GetPageNumber() const override { return 1; }
    wxString GetDescription() const override;

    // Both stay null until CreateControls has run.
    wxChoice* GetLanguageChoice() const { return languageChoice_; }
    wxButton* GetUpdateButton() const { return updateButton_; }

protected:
    void CreateControls() override;

private:
    void OnLanguageChoice(wxCommandEvent& event);
    void OnCheckForUpdate(wxCommandEvent& event);

    wxChoice* languageChoice_ = nullptr;
    wxButton* updateButton_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
