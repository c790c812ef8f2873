#pragma once
// How often the program would remind the user to check for updates, and the
// preference panel that sets it. The program itself never reminds and opens
// the panel nowhere; both are kept for the settings the maker's other
// applications share.
#include "wizard/prefs/prefspanel.h"

class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;

// The reminder period in days, 0..99 (0: never), 30 when never set. The
// setting is read once per run; the panel's SaveValues updates the
// remembered value with what it writes.
int GetUpdateReminderFrequency();

class dmUpdatePrefsPanel : public dmPrefsPanel {
public:
    // With `showCheckNow` the panel also has a "Check Now" button.
    dmUpdatePrefsPanel(wxWindow* parent, bool showCheckNow);

    // Writes the period: the field's value while the box is ticked, else 0.
    void SaveValues() override;

    // Enables the period field and its text.
    void EnableFrequency(bool enable);

    wxCheckBox* GetRemindBox() const { return remind_; }
    wxSpinCtrl* GetDaysField() const { return days_; }
    wxStaticText* GetTrailingText() const { return trailing_; }

protected:
    void CreateControls() override;

private:
    void OnCheckNow(wxCommandEvent& event);

    bool showCheckNow_;
    wxCheckBox* remind_ = nullptr;
    wxSpinCtrl* days_ = nullptr;
    wxStaticText* trailing_ = nullptr;
};
