#include "guicontrols/editrange.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "vex/measureunit.h"

wxDEFINE_EVENT(dmEditValueChangedEvent, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(dmEditRange, wxPanel);

std::optional<double> ParseRangeText(const wxString& text)
{
    // The toolkit keeps the "C" numeric locale, so a point always works; a
    // comma is what users of decimal-comma languages type.
    double number = 0.0;
    if (!text.ToCDouble(&number)) {
        wxString withPoints = text;
        withPoints.Replace(L",", L".");
        if (!withPoints.ToCDouble(&number))
            return std::nullopt;
    }
    // "nan" and "inf" read as numbers too; NaN would slip through the clamp
    // and differ from every value, so each keystroke would announce it.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> RangeTextValue(const wxString& text, double rangeMinimum, double rangeMaximum)
{
    const std::optional<double> number = ParseRangeText(text);
    if (!number || (*number <= 0.0 && rangeMinimum > 0.0))
        return std::nullopt;
    return std::clamp(*number, rangeMinimum, std::max(rangeMinimum, rangeMaximum));
}

wxString WidestRangeText(double rangeMinimum, double rangeMaximum, int integerDigits, int mostDecimals,
                         wxUniChar digit)
{
    // The largest number as it is shown without decimals gives the integer
    // digits, rounding included (99999.99995 shows as 100000).
    const double largest = std::max(std::fabs(rangeMinimum), std::fabs(rangeMaximum));
    const size_t shownDigits = vex::FormatNumber(largest, integerDigits, 0, 0).length();
    wxString text;
    if (rangeMinimum < 0.0)
        text += L'-';
    text.append(shownDigits, digit);
    if (mostDecimals > 0)
        text << L'.' << wxString(size_t(mostDecimals), digit);
    return text;
}

// The text field. It hands every typed key to the owner first, keeps the
// owner's value in step with what is typed, and tidies the text when the
// user leaves it.
class dmEditRange::Edit : public wxTextCtrl {
public:
    Edit(dmEditRange* owner, int width)
        : wxTextCtrl(owner, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, -1), 0, wxDefaultValidator,
                     L"text"),
          owner_(owner)
    {
        Bind(wxEVT_TEXT, &Edit::OnTextUpdated, this);
        Bind(wxEVT_CHAR, &Edit::OnChar, this);
        Bind(wxEVT_SET_FOCUS, &Edit::OnFocusGained, this);
        Bind(wxEVT_KILL_FOCUS, &Edit::OnFocusLost, this);
    }

protected:
    // A click is offered to the owner first, so that code above the field can
    // take it over; the field's own handling follows when nobody did.
    bool TryBefore(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_LEFT_DOWN) {
            std::unique_ptr<wxEvent> offered(event.Clone());
            if (owner_->GetEventHandler()->ProcessEvent(*offered))
                return true;
        }
        return wxTextCtrl::TryBefore(event);
    }

private:
    void OnTextUpdated(wxCommandEvent& event)
    {
        if (owner_->textEventsOn) {
            if (const std::optional<double> number = owner_->TextValue()) {
                owner_->ChangeValue(*number, true);
                owner_->Enable();
            }
        }
        event.Skip();
    }

    void OnChar(wxKeyEvent& event) { owner_->OnKey(event); }

    void OnFocusGained(wxFocusEvent& event)
    {
        // Selecting now would be undone by the toolkit's own focus handling,
        // which places the caret after this event.
        CallAfter([this] { SelectAll(); });
        event.Skip();
    }

    void OnFocusLost(wxFocusEvent& event)
    {
        owner_->EndTyping();
        event.Skip();
    }

    dmEditRange* owner_;
};

// The spin button: each click moves the owner's value by one step. It keeps
// its own position wrapping within the toolkit's default range, so that a
// click is always reported in its real direction, however many come.
//
// It never takes the keyboard focus: a click leaves the typing in the text
// field, and Tab goes from the text field straight to the next control.
class dmEditRange::Spin : public wxSpinButton {
public:
    explicit Spin(dmEditRange* owner)
        : wxSpinButton(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP, L"wxSpinButton"),
          owner_(owner)
    {
        SetCanFocus(false);
        Bind(wxEVT_SPIN_UP, &Spin::OnLineUp, this);
        Bind(wxEVT_SPIN_DOWN, &Spin::OnLineDown, this);
    }

    bool AcceptsFocus() const override { return false; }

private:
    void OnLineUp(wxSpinEvent&) { owner_->SetValue(owner_->value + owner_->step, true); }
    void OnLineDown(wxSpinEvent&) { owner_->SetValue(owner_->value - owner_->step, true); }

    dmEditRange* owner_;
};

dmEditRange::dmEditRange(wxWindow* parent, wxWindowID id, double initialValue, double rangeMinimum,
                         double rangeMaximum, double stepSize, int integerDigits, int fewestDecimals,
                         int mostDecimals)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, L"panel")
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    madeWidth = GetTextExtent(L"####.####").x;
    edit = new Edit(this, madeWidth);
    row->Add(edit, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);

    spin = new Spin(this);
    row->Add(2, 2);
    // The spin button keeps its own height: GTK draws its two arrows in a
    // fixed minimum and clips them (with a warning) when forced lower.
    const int fieldHeight = edit->GetSize().y;
    if (spin->GetSize().y < fieldHeight)
        spin->SetSize(-1, fieldHeight);
    row->Add(spin, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 2);
    SetSizer(row);

    SetFormat(integerDigits, fewestDecimals, mostDecimals);
    SetRange(rangeMinimum, rangeMaximum);
    SetValue(initialValue, false);
    SetStep(stepSize);
}

void dmEditRange::SetFormat(int integerDigits, int fewestDecimals, int mostDecimals)
{
    minIntegerDigits = integerDigits;
    minDecimals = fewestDecimals;
    maxDecimals = mostDecimals;
    FitTextFieldToRange();
}

void dmEditRange::SetRange(double rangeMinimum, double rangeMaximum)
{
    if (!spin)
        return;
    minimum = rangeMinimum;
    maximum = rangeMaximum;
    FitTextFieldToRange();
}

void dmEditRange::FitTextFieldToRange()
{
    if (!edit)
        return;
    // Digits need not be alike in width; the widest stands for all of them.
    // A field's font is not always the panel's (a Japanese one is wider).
    wchar_t widestDigit = L'0';
    int widestDigitWidth = 0;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
        const int width = edit->GetTextExtent(wxString(digit)).x;
        if (width > widestDigitWidth) {
            widestDigit = digit;
            widestDigitWidth = width;
        }
    }
    const wxString widest = WidestRangeText(minimum, maximum, minIntegerDigits, maxDecimals, widestDigit);
    // The field's frame and inner margins come on top of its text.
    const int width = std::max(madeWidth, edit->GetSizeFromTextSize(edit->GetTextExtent(widest).x).x);
    if (width == edit->GetMinSize().x)
        return;
    edit->SetMinSize(wxSize(width, edit->GetMinSize().y));
    InvalidateBestSize();
    Layout();
}

void dmEditRange::SetStep(double stepSize)
{
    step = stepSize;
}

double dmEditRange::Clamp(double v) const
{
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    return v;
}

void dmEditRange::ChangeValue(double v, bool notify)
{
    v = Clamp(v);
    if (v == value)
        return;
    value = v;
    if (notify && !OnValueChanging(v))
        SendValueChanged();
}

void dmEditRange::SendValueChanged()
{
    wxCommandEvent event(dmEditValueChangedEvent, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

bool dmEditRange::OnValueChanging(double)
{
    return false;
}

void dmEditRange::UpdateText()
{
    if (!edit)
        return;
    textEventsOn = false;
    edit->ChangeValue(vex::FormatNumber(value, minIntegerDigits, minDecimals, maxDecimals));
    textEventsOn = true;
    shownValue = value;
    if (spin && !spin->IsEnabled())
        spin->Enable();
}

void dmEditRange::SetValue(double v, bool notify)
{
    ChangeValue(v, notify);
    UpdateText();
}

void dmEditRange::EndTyping()
{
    // Every step of the typing that read as a number was taken as the value
    // ("1" on the way from "12000" to ""); none of them counts when the
    // typing ends in no value.
    if (edit && !TextValue())
        SetValue(shownValue, true);
    else
        UpdateText();
}

std::optional<double> dmEditRange::ParseText() const
{
    if (!edit)
        return std::nullopt;
    return ParseRangeText(edit->GetValue());
}

std::optional<double> dmEditRange::TextValue() const
{
    if (!edit)
        return std::nullopt;
    return RangeTextValue(edit->GetValue(), minimum, maximum);
}

wxTextCtrl* dmEditRange::GetTextField() const
{
    return edit;
}

wxSpinButton* dmEditRange::GetSpinButton() const
{
    return spin;
}

void dmEditRange::OnKey(wxKeyEvent& event)
{
    double factor = step;
    if (event.ShiftDown())
        factor *= 2;
    if (event.ControlDown())
        factor *= 10;
    if (event.AltDown())
        factor *= 100;

    switch (event.GetKeyCode()) {
    case WXK_TAB:
        if (!MoveFocusFromTab(event))
            event.Skip();
        return;
    case WXK_ESCAPE:
        UpdateText();
        event.Skip();
        return;
    case WXK_SPACE:
        return;
    case WXK_UP:
        SetValue(value + factor, true);
        return;
    case WXK_DOWN:
        SetValue(value - factor, true);
        return;
    case WXK_PAGEUP:
        SetValue(value + 10 * factor, true);
        return;
    case WXK_PAGEDOWN:
        SetValue(value - 10 * factor, true);
        return;
    default:
        event.Skip();
        return;
    }
}

bool dmEditRange::MoveFocusFromTab(const wxKeyEvent& event)
{
    wxNavigationKeyEvent navigation;
    navigation.SetDirection(!event.ShiftDown());
    navigation.SetWindowChange(event.ControlDown());
    navigation.SetFromTab(true);
    navigation.SetCurrentFocus(this);
    navigation.SetEventObject(this);
    wxWindow* parent = GetParent();
    // Where the toolkit leaves navigation to the windows, the page moves the
    // focus. GTK moves it itself and ignores the event; the key then goes on.
    return parent && parent->GetEventHandler()->ProcessEvent(navigation);
}
