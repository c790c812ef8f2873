#pragma once
// The save-options dialog: the preference panel of one output format (JPEG,
// PNG or TIFF) with OK and Cancel, and optionally a check box asking to show
// the dialog only while the shift key is held.
#include <wx/dialog.h>

class BasicImageInfo;
class dmPrefsPanel;
class wxCheckBox;

inline constexpr const wchar_t* kSaveOptionsHiddenKey = L"/HiddenDialogs/SaveOptions";

class dmSavePrefsDialog : public wxDialog {
public:
    // `extension` chooses the panel ("jpg", "png" or "tif", in any letter
    // case); for any other the dialog has no panel. `image` describes the image
    // to be written and may be null.
    dmSavePrefsDialog(wxWindow* parent, wxWindowID id, const wxString& extension, bool hideCheckBox,
                      const BasicImageInfo* image);

    // Stores the check box's state when it changed, then the panel's values.
    bool TransferDataFromWindow() override;

    dmPrefsPanel* GetPanel() const { return panel_; }
    wxCheckBox* GetCheckBox() const { return checkBox_; }

private:
    void LayoutButtons();

    dmPrefsPanel* panel_ = nullptr;
    wxCheckBox* checkBox_ = nullptr;
    bool hideCheckBox_;
};

// Whether the dialog is only shown while the shift key is down: the value
// behind the check box, non-zero (the built-in -1) meaning yes.
int GetSaveOptionsShiftOnly();
