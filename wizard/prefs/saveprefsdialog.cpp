/*
 * Builds the save-options dialog around the panel of one format and stores the shift-only choice.
 * The constructor picks the panel from the extension and only then lays out the buttons and the
 * check box; on OK, TransferDataFromWindow writes the check box's state and then the panel's
 * values. The shift-only state lives in a process-wide int that starts at -1 and is changed only
 * by that transfer.
 */
#include "wizard/prefs/saveprefsdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/prefs/saveformatpanels.h"

namespace {

using vex::TranslateWx;

// Stays -1 until the user changes the check box; any non-zero value means shift-only, so the box
// starts checked.
int saveOptionsShiftOnly = -1;

}  // namespace

int GetSaveOptionsShiftOnly()
{
    return saveOptionsShiftOnly;
}

dmSavePrefsDialog::dmSavePrefsDialog(wxWindow* parent, wxWindowID id, const wxString& extension,
                                     bool hideCheckBox, const BasicImageInfo* image)
    : wxDialog(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, L"dialog"),
      hideCheckBox_(hideCheckBox)
{
    const wxString kind = extension.Lower();
    wxString formatName;
    if (kind == L"jpg") {
        panel_ = CreateJpegPrefsPanel(this);
        formatName = L"JPEG";
    } else if (kind == L"png") {
        panel_ = CreatePngPrefsPanel(this);
        formatName = L"PNG";
    } else if (kind == L"tif") {
        panel_ = CreateTiffPrefsPanel(this, image);
        formatName = L"TIFF";
    } else {
        // An unknown extension leaves the dialog without a title, a panel or a layout.
        return;
    }
    SetTitle(wxString::Format(TranslateWx("%s Options"), formatName));
    LayoutButtons();
}

void dmSavePrefsDialog::LayoutButtons()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->AddSpacer(14);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(panel_, wxSizerFlags(1).Expand());
    outer->Add(panelSizer, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, 20));
    outer->AddSpacer(12);

    wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    buttons->GetAffirmativeButton()->SetLabel(TranslateWx("OK"));
    buttons->GetCancelButton()->SetLabel(TranslateWx("Cancel"));
    outer->Add(buttons, wxSizerFlags().Expand().Border(wxRIGHT, 8));

    // With the check box hidden, checkBox_ stays null and TransferDataFromWindow skips it.
    if (hideCheckBox_) {
        outer->AddSpacer(20);
    } else {
        outer->AddSpacer(10);
        checkBox_ =
            new wxCheckBox(this, wxID_ANY, TranslateWx("Only show this dialog when the shift key is down"),
                           wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, L"check");
        // Both -1 and 1 check the box.
        checkBox_->SetValue(saveOptionsShiftOnly != 0);
        outer->Add(checkBox_, wxSizerFlags().Border(wxLEFT | wxRIGHT, 20));
        outer->AddSpacer(20);
    }
    SetSizerAndFit(outer);
}

bool dmSavePrefsDialog::TransferDataFromWindow()
{
    // Written only when the box differs from the stored value; e.g. the default -1 with the box
    // still checked writes nothing, while unchecking it writes 0.
    if (checkBox_ && checkBox_->GetValue() != (saveOptionsShiftOnly != 0)) {
        saveOptionsShiftOnly = checkBox_->GetValue() ? 1 : 0;
        vex::WriteCommonInt(kSaveOptionsHiddenKey, saveOptionsShiftOnly);
    }
    if (panel_)
        panel_->SaveValues();
    // Always accepts, so OK closes the dialog whatever the panel saved.
    return true;
}
