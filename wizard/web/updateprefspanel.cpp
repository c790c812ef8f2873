/*
 * Keeps the reminder period for the run and builds the panel that edits it.
 * GetUpdateReminderFrequency reads the setting at its first call and caches it; SaveValues writes
 * the setting and the cache together, so later calls see the saved value without rereading.
 * CreateControls sets the check box, spin field and trailing text from that cached value, and the
 * optional Check Now button runs a full check.
 */
#include "wizard/web/updateprefspanel.h"

#include <algorithm>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/web/updatecheck.h"

namespace {

constexpr int kDefaultDays = 30;

std::optional<int>& RememberedFrequency()
{
    static std::optional<int> days;
    return days;
}

}  // namespace

int GetUpdateReminderFrequency()
{
    if (!RememberedFrequency())
        RememberedFrequency() = static_cast<int>(vex::ReadUpdateReminderFrequency());
    return *RememberedFrequency();
}

dmUpdatePrefsPanel::dmUpdatePrefsPanel(wxWindow* parent, bool showCheckNow)
    : dmPrefsPanel(parent), showCheckNow_(showCheckNow)
{
    Build();
    // Bound on the panel itself, so a button event from any child reaching the panel starts a
    // check.
    Bind(wxEVT_BUTTON, &dmUpdatePrefsPanel::OnCheckNow, this);
}

void dmUpdatePrefsPanel::CreateControls()
{
    // The sentence is split around its number so the field stands in it.
    const wxString sentence = vex::TranslateWx("Remind me at startup every %d days");
    // "Remind me at startup every %d days" splits into "Remind me at startup every" on the box and
    // "days" after the field; a translation without %d puts all its text on the box and none after
    // the field.
    const int split = sentence.Find(L"%d");
    wxString leading = split == wxNOT_FOUND ? sentence : sentence.Left(static_cast<size_t>(split));
    wxString trailing = split == wxNOT_FOUND ? wxString() : sentence.Mid(static_cast<size_t>(split) + 2);
    leading.Trim(true).Trim(false);
    trailing.Trim(true).Trim(false);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    remind_ = new wxCheckBox(this, wxID_ANY, leading);
    remind_->SetValue(true);
    remind_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { EnableFrequency(event.IsChecked()); });
    row->Add(remind_, wxSizerFlags().CentreVertical());

    // The field shows the stored period, so that saving the panel unchanged
    // keeps it; a period of 0 (never) shows the usual 30 days.
    const int stored = GetUpdateReminderFrequency();
    const int shown = stored > 0 ? stored : kDefaultDays;
    days_ = new wxSpinCtrl(this, wxID_ANY, wxString::Format(L"%d", shown), wxDefaultPosition, wxDefaultSize,
                           wxSP_ARROW_KEYS, 1, 99, shown);
    // Room for the text "########" besides the field's own arrows.
    days_->SetMinSize(days_->GetSizeFromTextSize(days_->GetTextExtent(L"########").x));
    row->Add(days_, wxSizerFlags().CentreVertical().Border(wxLEFT | wxRIGHT));
    trailing_ = new wxStaticText(this, wxID_ANY, trailing);
    row->Add(trailing_, wxSizerFlags().CentreVertical());
    if (stored == 0) {
        remind_->SetValue(false);
        EnableFrequency(false);
    }
    if (showCheckNow_) {
        row->AddStretchSpacer();
        row->Add(new wxButton(this, wxID_ANY, vex::TranslateWx("Check Now")),
                 wxSizerFlags().CentreVertical());
    }
    contentSizer = row;
}

void dmUpdatePrefsPanel::EnableFrequency(bool enable)
{
    days_->Enable(enable);
    trailing_->Enable(enable);
}

void dmUpdatePrefsPanel::SaveValues()
{
    // The spin field keeps 1..99 itself; the clamp only bounds what is written.
    const int days = remind_->GetValue() ? std::clamp(days_->GetValue(), 0, 99) : 0;
    vex::WriteAppInt(vex::kReminderFrequencyKey, days);
    RememberedFrequency() = days;
}

void dmUpdatePrefsPanel::OnCheckNow(wxCommandEvent& /*event*/)
{
    const dmApp* app = GetRunningApp();
    // The version comes from the running application, or is empty when none runs; build and OEM
    // are left empty.
    RunUpdateCheck(GetApplicationName(), app ? app->GetVersion() : wxString(), wxString(), wxString());
}
