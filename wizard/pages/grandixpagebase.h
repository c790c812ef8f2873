#pragma once
// The base of every wizard page: a bold header line with the page's
// description, a rule under it, the page's own controls and a footer text.
// On every page change it relabels the wizard's Back, Next and Cancel
// buttons for the new page and gives buttons and boxes their access keys.
//
// A page refuses to be left by answering false from OnLeave; it shows its
// own message first where it has one.
#include <wx/wizard.h>

class ResampleJobMain;
class gxWizard;
class rnAppWizard;
class wxBoxSizer;
class wxSizer;
class wxStaticText;

class GrandixPageBase : public wxWizardPageSimple {
public:
    GrandixPageBase() = default;

    // Creates the page under the wizard with its header, rule, controls and
    // footer. Every page is made with new and then Create.
    bool Create(rnAppWizard* wizard);

    virtual wxString GetTitle() const = 0;
    virtual int GetPageNumber() const = 0;
    virtual wxString GetDescription() const = 0;
    virtual wxString GetFooterText() const;
    // Called after the page became the current one.
    virtual void OnEnter() {}
    // direction: kForward or kBack. False keeps the wizard on the page.
    virtual bool OnLeave(int /*direction*/) { return true; }
    virtual void SetBackLabel();
    virtual void SetNextLabel();
    virtual void SetCancelLabel();

    static constexpr int kBack = 1;
    static constexpr int kForward = 2;

    // A page text: wrapped at 450 pixels.
    wxStaticText* AddText(const wxString& text);
    // Adds a window at its natural height with 4 pixels above and below.
    static void AddToSizer(wxWindow* window, wxSizer* sizer);

    rnAppWizard* GetWizard() const { return wizard_; }
    // The resize wizard and its document; null under any other wizard.
    gxWizard* GetResizeWizard() const;
    ResampleJobMain* GetJob() const;
    wxStaticText* GetHeader() const { return header_; }

    // Sets the header's text; a text wider than the page area wraps, and the
    // header grows to hold it.
    void SetHeaderText(const wxString& text);

    // Relabels a button of this page's wizard; a missing button is skipped.
    void SetButtonLabel(int id, const wxString& label);
    // Enables or disables the wizard's Next button, touching it only when
    // its state differs.
    void EnableNextButton(bool enable);

protected:
    // Adds the page's own controls to the page sizer.
    virtual void CreateControls() = 0;

    wxBoxSizer* GetPageSizer() const { return sizer_; }

private:
    void AddFooter();
    void OnPageChanging(wxWizardEvent& event);
    void OnPageChanged(wxWizardEvent& event);
    void ApplyPageAccessKeys();

    wxStaticText* header_ = nullptr;
    rnAppWizard* wizard_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
