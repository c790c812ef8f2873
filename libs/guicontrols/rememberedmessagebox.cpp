/*
 * Shows a message box whose answer can be remembered under a key in the "HiddenDialogs" settings
 * group. ShowPersistentMessageBox reads the stored value through a short-lived ConfigLease and
 * then either returns a remembered answer or builds a wxPMessageDialog. After the dialog it writes
 * the new value through a second lease. The dialog maps its buttons, Escape and the close box onto
 * wxYES, wxNO, wxOK or wxCANCEL, and keeps its radio choices (and, for noNo records, its No
 * button) in step with the check box. Without a key or a configuration, a plain wxMessageDialog
 * asks instead.
 */
#include "guicontrols/rememberedmessagebox.h"

#include <algorithm>
#include <optional>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "guicontrols/configpathchanger.h"
#include "guicontrols/guifunctions.h"
#include "vex/settings.h"

namespace {

constexpr size_t kMaxChoices = 6;
constexpr long kButtonStyles = wxOK | wxCANCEL | wxYES | wxNO | wxHELP | wxNO_DEFAULT | wxCANCEL_DEFAULT;
const wchar_t* const kGroup = L"HiddenDialogs";

// True for a Yes/No box without Cancel, such as wxYES | wxNO. Adding wxCANCEL makes it false, so
// Escape and the close box may then cancel.
bool MustBeAnswered(long style)
{
    return (style & wxYES) && (style & wxNO) && !(style & wxCANCEL);
}

wxArtID IconOfStyle(long style)
{
    if (style & wxICON_ERROR)
        return wxASCII_STR(wxART_ERROR);
    if (style & wxICON_QUESTION)
        return wxASCII_STR(wxART_QUESTION);
    if (style & wxICON_WARNING)
        return wxASCII_STR(wxART_WARNING);
    return wxASCII_STR(wxART_INFORMATION);
}

// A stored value that answers without asking.
std::optional<int> RememberedAnswer(long stored)
{
    // 0 and -1 both mean "ask". Yes and No each have two accepted stored values. Any other value,
    // such as wxOK, is returned unchanged as the answer.
    switch (stored) {
    case 0:
    case -1:
        return std::nullopt;
    case wxYES:
    case 32:
        return wxYES;
    case wxNO:
    case 64:
        return wxNO;
    default:
        return static_cast<int>(stored);
    }
}

int ShowPlainMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    wxMessageDialog dialog(parent, WrapDialogText(message, MessageBoxTextWidth(parent)), caption, style);
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    default:
        return wxCANCEL;
    }
}

// The caller's configuration, or the application's Common settings for one
// access: opened here and written back when the lease ends. The Common
// object is not held across the dialog, since other code may release it
// meanwhile.
class ConfigLease {
public:
    explicit ConfigLease(wxConfigBase* given) : config_(given)
    {
        // Only a lease that opened the Common settings itself releases them; a configuration
        // passed in by the caller is left alone.
        if (!config_) {
            config_ = vex::GetCommonConfig();
            ownsCommon_ = config_ != nullptr;
        }
    }
    ~ConfigLease()
    {
        if (ownsCommon_)
            vex::ReleaseCommonConfig();
    }
    ConfigLease(const ConfigLease&) = delete;
    ConfigLease& operator=(const ConfigLease&) = delete;

    wxConfigBase* get() const { return config_; }

private:
    wxConfigBase* config_;
    bool ownsCommon_ = false;
};

}  // namespace

// The check box starts ticked exactly when info.selected is not -1. UpdateControls then runs once
// so that the radio buttons and the No button start in the matching state.
wxPMessageDialog::wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                                   long style, const PersistentMessageInfo& info)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               L"dialog"),
      noNo_(info.noNo), style_(style)
{
    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap icon = wxArtProvider::GetBitmap(IconOfStyle(style), wxASCII_STR(wxART_OTHER));
    messageRow->Add(
        new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, L"staticBitmap"), 0,
        wxRIGHT, 5);
    // Only a text wider than the screen is broken into lines.
    messageRow->Add(new wxStaticText(this, wxID_ANY, WrapDialogText(message, ScreenTextWidth(parent)),
                                     wxDefaultPosition, wxDefaultSize, 0, L"staticText"),
                    1, wxALL, 5);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(messageRow);
    layout->AddSpacer(5);
    layout->Add(CreateStdDialogButtonSizer(style & kButtonStyles), 0,
                wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 5);

    if (!info.checkBoxLabel.empty()) {
        auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
        check_ = new wxCheckBox(this, wxID_ANY, info.checkBoxLabel, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, L"check");
        checkRow->Add(check_, 0, wxALIGN_CENTER_VERTICAL);
        if (info.choices.size() >= 2) {
            auto* column = new wxBoxSizer(wxVERTICAL);
            const size_t count = std::min(info.choices.size(), kMaxChoices);
            for (size_t i = 0; i < count; ++i) {
                // The first radio button starts a new group, so the choices exclude only one
                // another and not other radio buttons of the dialog.
                auto* radio =
                    new wxRadioButton(this, wxID_ANY, info.choices[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, L"radioButton");
                if (static_cast<int>(i) == info.selected)
                    radio->SetValue(true);
                column->Add(radio, 0, wxBOTTOM, 5);
                radios_.push_back(radio);
            }
            checkRow->Add(column, 0, wxLEFT, 5);
        }
        layout->Add(checkRow, 0, wxALL, 5);
        check_->SetValue(info.selected != -1);
        check_->Bind(wxEVT_CHECKBOX, &wxPMessageDialog::OnCheckBox, this);
        UpdateControls(check_->GetValue());
    }

    Bind(wxEVT_BUTTON, &wxPMessageDialog::OnButton, this);
    // Escape and the close box are answered here, not by the toolkit, which
    // would turn them into a click on the affirmative button of a Yes/No box.
    Bind(wxEVT_CHAR_HOOK, &wxPMessageDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &wxPMessageDialog::OnClose, this);
    // With no escape id the toolkit maps Escape to no button, leaving OnCharHook to route it
    // through Dismiss.
    SetEscapeId(wxID_NONE);

    SetSizerAndFit(layout);
    Centre();
}

// With the box ticked and no choices, this gives 0. With the box ticked and the second of three
// radios chosen, it gives 1. With the box unticked, it gives -1 whatever radio is chosen.
int wxPMessageDialog::GetAnswerIndex() const
{
    if (!check_ || !check_->GetValue())
        return -1;
    if (radios_.empty())
        return 0;
    for (size_t i = 0; i < radios_.size(); ++i) {
        if (radios_[i]->GetValue())
            return static_cast<int>(i);
    }
    return -1;
}

void wxPMessageDialog::UpdateControls(bool checked)
{
    for (wxRadioButton* radio : radios_)
        radio->Enable(checked);
    if (noNo_) {
        if (wxWindow* no = FindWindow(wxID_NO))
            no->Enable(!checked);
    }
}

void wxPMessageDialog::OnCheckBox(wxCommandEvent& event)
{
    UpdateControls(event.IsChecked());
}

void wxPMessageDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_OK:
        EndDialog(wxOK);
        return;
    case wxID_YES:
        EndDialog(wxYES);
        return;
    case wxID_NO:
        EndDialog(wxNO);
        return;
    default:
        Dismiss();
        return;
    }
}

bool wxPMessageDialog::Dismiss()
{
    if (MustBeAnswered(style_))
        return false;
    EndDialog(wxCANCEL);
    return true;
}

void wxPMessageDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Dismiss();
    else
        event.Skip();
}

void wxPMessageDialog::OnClose(wxCloseEvent& event)
{
    if (Dismiss())
        return;
    // A close that cannot be vetoed still ends the dialog as cancelled, even in a box that must be
    // answered.
    if (event.CanVeto())
        event.Veto();
    else
        EndDialog(wxCANCEL);
}

// With stored 0, the box asks; ticking the check box and clicking Yes stores wxYES, so the next
// call returns wxYES at once. Answering with the box unticked stores -1 instead.
int ShowPersistentMessageBox(const wxString& key, const wxString& message, const wxString& caption,
                             long style, wxWindow* parent, wxConfigBase* config, PersistentMessageInfo* info)
{
    if (key.empty())
        return ShowPlainMessageBox(message, caption, style, parent);

    // The lease lives only in this block, so the Common settings are released before the modal
    // dialog runs and reopened afterwards.
    long stored = 0;
    {
        ConfigLease lease(config);
        if (!lease.get())
            return ShowPlainMessageBox(message, caption, style, parent);
        ConfigPathChanger path(key, kGroup, *lease.get());
        lease.get()->Read(path.GetEntry(), &stored, 0L);
    }
    if (const std::optional<int> answer = RememberedAnswer(stored))
        return *answer;

    PersistentMessageInfo defaultInfo;
    defaultInfo.checkBoxLabel = L"Don't show this message again ";
    PersistentMessageInfo& record = info ? *info : defaultInfo;

    // After an answer given with the box unticked, the box starts unticked.
    PersistentMessageInfo shown = record;
    // A stored -1 unticks the box for this showing only; record keeps the caller's preselection
    // until the answer overwrites it.
    if (stored == -1)
        shown.selected = -1;
    wxPMessageDialog dialog(parent, message, caption, style, shown);
    const int result = dialog.ShowModal();
    // Cancel returns before record or the settings are touched, so the earlier stored value stays.
    if (result == wxCANCEL)
        return result;

    record.selected = dialog.GetAnswerIndex();
    // The stored value is the button's answer, not the radio index. The index reaches the caller
    // only through record.selected.
    long answerToStore = result;
    // For a noNo record, a No given with the box ticked returns without writing, so the earlier
    // stored value is kept.
    if (record.selected == -1)
        answerToStore = -1;
    else if (result == wxNO && record.noNo)
        return result;

    // This is a fresh lease, since the first one ended before the dialog. If no configuration is
    // available now, the answer is still returned but not stored.
    ConfigLease lease(config);
    if (lease.get()) {
        ConfigPathChanger path(key, kGroup, *lease.get());
        lease.get()->Write(path.GetEntry(), answerToStore);
    }
    return result;
}
