#pragma once
// wizard/framework: the wizard framework over the toolkit's wizard, and the side picture of its pages.
//
// The wizard framework over the toolkit's generic wizard.
//
// rnWizard creates the toolkit wizard in our style. rnAppWizard adds what
// every application wizard of ours has: an About button at the left of the
// button row, a bold Next button, a question before the wizard is
// cancelled, the choice of the interface language and the wizard's table of
// settings keys.
#include <memory>

#include <wx/wizard.h>

namespace vex {
class SettingsKeyTable;
}

class wxButton;

class rnWizard : public wxWizard {
public:
    rnWizard(wxWindow* parent, const wxBitmap& sideBitmap);
};

class rnAppWizard : public rnWizard {
public:
    rnAppWizard(wxWindow* parent, const wxBitmap& sideBitmap);
    ~rnAppWizard() override;

    virtual void OnHelp() = 0;
    virtual void ShowAbout() = 0;

    vex::SettingsKeyTable* GetSettingsKeys() const { return settingsKeys_.get(); }

    // A button of this wizard (the toolkit's Back, Next and Cancel, or
    // About); null when there is none. Only this wizard is searched: other
    // dialogs use the same ids.
    wxButton* FindButton(int id) const;
    wxButton* GetAboutButton() const { return aboutButton_; }

    // The user chose another interface language: it is stored for the next
    // start, and a notice in the chosen language says so. The running
    // interface keeps its language.
    void OnLanguageChoice(int language);

protected:
    std::unique_ptr<vex::SettingsKeyTable> settingsKeys_;

private:
    void PlaceAboutButton();
    void OnAboutButton(wxCommandEvent& event);
    void OnCancel(wxWizardEvent& event);
    void OnHelpEvent(wxWizardEvent& event);

    wxButton* aboutButton_ = nullptr;
    // Set once the user confirmed leaving; later cancels are not asked again.
    bool cancelConfirmed_ = false;
    // The language chosen last; -1 until the first choice.
    int pendingLanguage_ = -1;

    wxDECLARE_EVENT_TABLE();
};
