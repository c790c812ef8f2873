#pragma once
// A small field for entering one number: a text field and a spin button side
// by side. The value stays between a minimum and a maximum, is shown with a
// fixed number format, and changes by typing, by the spin button and by the
// arrow and page keys (Shift, Control and Alt multiply the step by 2, 10 and
// 100). Every change the user makes reaches the parent window as a
// dmEditValueChangedEvent; GetValue then gives the new value.
//
//     wxBEGIN_EVENT_TABLE(SizePage, wxWizardPageSimple)
//         EVT_DM_EDIT_VALUE_CHANGED(wxID_ANY, SizePage::OnSizeEdited)
//     wxEND_EVENT_TABLE()
#include <optional>

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/string.h>

class wxSpinButton;
class wxTextCtrl;

// Sent to the field's parent when the user changed the value: a command
// event with the field's id and the field as its event object.
wxDECLARE_EVENT(dmEditValueChangedEvent, wxCommandEvent);

#define EVT_DM_EDIT_VALUE_CHANGED(id, func)                                                                  \
    wx__DECLARE_EVT1(dmEditValueChangedEvent, id, wxCommandEventHandler(func))

// The number a user typed: read with a point as the decimal separator
// whatever the locale, and when that fails again with every ',' read as '.',
// so "8.5" and "8,5" both give 8.5. Leading blanks are allowed, anything
// after the number is not. Texts that give no finite number (empty, "12,5,0",
// "nan", "inf", too large) give nothing.
std::optional<double> ParseRangeText(const wxString& text);

// The value a typed text gives a field of this range: the number, clamped
// into the range. Nothing for a text that gives no number, nor for a number
// at or below zero when the range starts above zero: such a text names no
// size at all, and clamping would quietly make it the smallest one.
std::optional<double> RangeTextValue(const wxString& text, double rangeMinimum, double rangeMaximum);

// The widest text a field of this range and number format can show, with
// `digit` for every digit: as many integer digits as the largest number of
// the range needs (at least `integerDigits`), `mostDecimals` decimals, and a
// sign when the range reaches below zero.
wxString WidestRangeText(double rangeMinimum, double rangeMaximum, int integerDigits, int mostDecimals,
                         wxUniChar digit);

class dmEditRange : public wxPanel {
public:
    // The value is shown with at least `integerDigits` integer digits and
    // between `fewestDecimals` and `mostDecimals` decimals (vex::FormatNumber).
    dmEditRange(wxWindow* parent, wxWindowID id, double initialValue, double rangeMinimum,
                double rangeMaximum, double stepSize, int integerDigits, int fewestDecimals,
                int mostDecimals);

    double GetValue() const { return value; }

    // These store their arguments; the value and the text stay as they are.
    // The text field grows, when it must, to show every value of the range
    // in the format whole.
    void SetFormat(int integerDigits, int fewestDecimals, int mostDecimals);
    void SetRange(double rangeMinimum, double rangeMaximum);
    void SetStep(double stepSize);

    double Clamp(double v) const;

    // Takes v (clamped) as the value without touching the text. With notify,
    // a real change is announced to the parent unless OnValueChanging
    // declines; a value equal to the current one announces nothing.
    void ChangeValue(double v, bool notify);

    // Shows the current value in the field's number format.
    void UpdateText();

    // The user is done typing (the field lost the focus, or its page is
    // left): a text that gives no value goes back to the value the field
    // showed before the typing began; any other shows the value.
    void EndTyping();

    // ChangeValue, then UpdateText. The size pages refresh their fields with
    // notify false, which never sends the event.
    void SetValue(double v, bool notify);

    // The text field read as a number (see ParseRangeText).
    std::optional<double> ParseText() const;
    // The value the text field gives (see RangeTextValue).
    std::optional<double> TextValue() const;

    // Every key typed into the text field comes here first.
    void OnKey(wxKeyEvent& event);

    // The two child controls, for layout code and tests.
    wxTextCtrl* GetTextField() const;
    wxSpinButton* GetSpinButton() const;

protected:
    // Asked before the value-changed event is sent; answering true keeps the
    // event from being sent. The value has already changed.
    virtual bool OnValueChanging(double newValue);

private:
    class Edit;
    class Spin;

    // Only for the toolkit's dynamic creation; such a field has no children.
    dmEditRange() = default;

    void SendValueChanged();
    // Makes the text field wide enough for the widest text of the range and
    // format in its own font, and never narrower than it was made.
    void FitTextFieldToRange();
    // Asks the parent to move the focus on from this field; answers whether
    // it did. The key must then stop here, or the toolkit's own navigation
    // would move the focus a second time.
    bool MoveFocusFromTab(const wxKeyEvent& event);

    bool textEventsOn = true;  // false while the field writes its own text
    Edit* edit = nullptr;      // owned by the panel as its child window
    Spin* spin = nullptr;      // likewise
    double value = -1.0;
    double shownValue = -1.0;  // the value the text showed last
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    int madeWidth = 0;  // the text field's width as it was made

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(dmEditRange);
};

// A range field for a length, such as a width or a height: the same field
// under a name of its own. Nothing in the wizard makes one (its size pages
// use dmEditRange); a form that tells lengths from other numbers would.
class dmEditDimension : public dmEditRange {
public:
    using dmEditRange::dmEditRange;
};
