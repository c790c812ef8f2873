#include "wizard/pages/grandixpagebase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "guicontrols/guifunctions.h"
#include "vex/translate.h"
#include "wizard/app/accesskeys.h"
#include "wizard/framework/opaquebackground.h"
#include "wizard/framework/rnwizard.h"
#include "wizard/pages/gxwizard.h"

namespace {
// Page texts wrap at this width.
constexpr int kTextWidth = 450;
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(GrandixPageBase, wxWizardPageSimple)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, GrandixPageBase::OnPageChanged)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, GrandixPageBase::OnPageChanging)
    EVT_WIZARD_PAGE_SHOWN(wxID_ANY, GrandixPageBase::OnPageShown)
wxEND_EVENT_TABLE()
    // clang-format on

    bool GrandixPageBase::Create(rnAppWizard* wizard)
{
    wizard_ = wizard;
    if (!wxWizardPageSimple::Create(wizard))
        return false;
    sizer_ = new wxBoxSizer(wxVERTICAL);
    header_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE, L"staticText");
    header_->SetFont(header_->GetFont().Bold());
    auto* rule =
        new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, L"staticLine");
    sizer_->Add(header_, 0, wxEXPAND);
    sizer_->Add(rule, 0, wxEXPAND | wxTOP | wxBOTTOM, 10);
    SetSizer(sizer_);
    wizard_->Bind(wxEVT_ACTIVATE, &GrandixPageBase::OnWizardActivated, this);
    PaintTopLevelBackground(*this);
    CreateControls();
    AddFooter();
    return true;
}

wxString GrandixPageBase::GetFooterText() const
{
    return vex::TranslateWx("Click 'Next' to proceed.");
}

void GrandixPageBase::SetBackLabel()
{
    SetButtonLabel(wxID_BACKWARD, vex::TranslateWx("< Back"));
}

void GrandixPageBase::SetNextLabel()
{
    SetButtonLabel(wxID_FORWARD, vex::TranslateWx("Next >"));
}

void GrandixPageBase::SetCancelLabel()
{
    SetButtonLabel(wxID_CANCEL, vex::TranslateWx("Cancel"));
}

wxStaticText* GrandixPageBase::AddText(const wxString& text)
{
    return CreateWrappedText(this, text, kTextWidth, wxID_ANY);
}

void GrandixPageBase::SetPageText(wxStaticText* label, const wxString& text)
{
    SetWrappedText(label, wxControl::EscapeMnemonics(text), kTextWidth);
    Layout();
}

void GrandixPageBase::AddToSizer(wxWindow* window, wxSizer* sizer)
{
    sizer->Add(window, 0, wxTOP | wxBOTTOM, 4);
}

gxWizard* GrandixPageBase::GetResizeWizard() const
{
    return dynamic_cast<gxWizard*>(wizard_);
}

ResampleJobMain* GrandixPageBase::GetJob() const
{
    gxWizard* wizard = GetResizeWizard();
    return wizard ? wizard->GetJob() : nullptr;
}

void GrandixPageBase::SetButtonLabel(int id, const wxString& label)
{
    if (wxButton* button = wizard_ ? wizard_->FindButton(id) : nullptr) {
        button->SetLabel(label);
        FitWizardButtons();
    }
}

void GrandixPageBase::FitWizardButtons()
{
    if (!wizard_)
        return;
    // The wizard's buttons keep the minimum width of the label they were
    // made with and remember their measured size, so "Fertig stellen" would
    // be cut to the width of "Weiter >". Measured anew, they still get at
    // least the toolkit's default button width.
    for (const int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL, wxID_ABOUT}) {
        if (wxButton* button = wizard_->FindButton(id)) {
            button->SetMinSize(wxDefaultSize);
            button->InvalidateBestSize();
        }
    }
    wxSizer* layout = wizard_->GetSizer();
    if (layout && layout->GetMinSize().x > wizard_->GetClientSize().x)
        wizard_->SetClientSize(layout->GetMinSize().x, wizard_->GetClientSize().y);
    wizard_->Layout();
}

void GrandixPageBase::EnableNextButton(bool enable)
{
    wxButton* next = wizard_ ? wizard_->FindButton(wxID_FORWARD) : nullptr;
    if (next && next->IsEnabled() != enable)
        next->Enable(enable);
}

void GrandixPageBase::SetHeaderText(const wxString& text)
{
    // The page is sized only after it was announced as the current page, so
    // the width that counts is the wizard's page area, not the page's own.
    const int width = std::max(1, wizard_->GetPageSize().x);
    header_->SetLabelText(WrapTextForWindow(text, header_, width));
    header_->InvalidateBestSize();
    const int textWidth = header_->GetTextExtent(text).x;
    const int lines = textWidth / width;
    const int height = std::max(lines * 16 + 16, header_->GetBestSize().y);
    header_->SetMinSize(wxSize(-1, height));
    Layout();
}

void GrandixPageBase::AddFooter()
{
    const wxSizerItemList& items = sizer_->GetChildren();
    if (items.empty() || items.back()->GetProportion() == 0)
        sizer_->AddStretchSpacer(1);
    sizer_->Add(AddText(GetFooterText()), 0, wxTOP, 4);
    Layout();
}

void GrandixPageBase::OnPageChanging(wxWizardEvent& event)
{
    // No Skip(): a skipped event reaches the toolkit wizard, whose handler
    // skips it again, and the toolkit then ignores the veto.
    if (!OnLeave(event.GetDirection() ? kForward : kBack))
        event.Veto();
}

void GrandixPageBase::OnPageChanged(wxWizardEvent& event)
{
    wxButton* back = wizard_->FindButton(wxID_BACKWARD);
    wxButton* next = wizard_->FindButton(wxID_FORWARD);
    if (back)
        back->Enable(GetPrev() != nullptr);
    if (next)
        next->Enable();
    SetHeaderText(GetDescription());
    OnEnter();
    if (next && next->IsEnabled())
        next->SetDefault();
    // The toolkit has just given Next its own label; ours replace it.
    SetBackLabel();
    SetNextLabel();
    SetCancelLabel();
    ApplyPageAccessKeys();
    // Access keys may have lengthened the labels too.
    FitWizardButtons();
    // Given when the page is shown: the toolkit focuses the page's first
    // control after this event.
    initialFocus_ = GetInitialFocus();
    // The resize wizard shows the page's title and step in its own title.
    event.Skip();
}

void GrandixPageBase::OnPageShown(wxWizardEvent& event)
{
    GiveInitialFocus();
    event.Skip();
}

void GrandixPageBase::OnWizardActivated(wxActivateEvent& event)
{
    // The first page is shown before its window is: the focus it asked for
    // is given when the window first becomes the active one, which comes
    // before any key the user types into it.
    if (event.GetActive() && wizard_->GetCurrentPage() == this)
        GiveInitialFocus();
    event.Skip();
}

void GrandixPageBase::GiveInitialFocus()
{
    if (!initialFocus_)
        return;
    initialFocus_->SetFocus();
    // A window not yet on screen takes the focus only later: asked again
    // when it is activated.
    if (wizard_->IsShownOnScreen() && wizard_->IsActive())
        initialFocus_ = nullptr;
}

void GrandixPageBase::ApplyPageAccessKeys()
{
    std::vector<wxWindow*> excluded{this};
    if (wxButton* cancel = wizard_->FindButton(wxID_CANCEL))
        excluded.push_back(cancel);
    const wxString wizardLetters = ApplyAccessKeys(wizard_, excluded, wxString(), false);
    ApplyAccessKeysRecursive(this, wizardLetters);
}
