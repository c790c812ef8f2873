// The numeric range field driven through its own event handlers: values,
// clamping, keys with step multipliers, the text while typing, and the
// value-changed event that reaches the parent.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <vector>

#include "../vex/case_names.h"
#include "guicontrols/editrange.h"
#include "vex/measureunit.h"

namespace {

// A page that hears the field's events through an event table, as the
// wizard's size pages do.
class ListeningPage : public wxPanel {
public:
    explicit ListeningPage(wxWindow* parent) : wxPanel(parent) {}

    struct Heard {
        int id;
        wxObject* object;
        double value;
    };
    std::vector<Heard> heard;

private:
    void OnValueChanged(wxCommandEvent& event)
    {
        auto* field = static_cast<dmEditRange*>(event.GetEventObject());
        heard.push_back({event.GetId(), event.GetEventObject(), field->GetValue()});
    }

    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(ListeningPage, wxPanel) EVT_DM_EDIT_VALUE_CHANGED(wxID_ANY, ListeningPage::OnValueChanged)
    wxEND_EVENT_TABLE()

        constexpr int kFieldId = 4711;

class EditRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, L"range field");
        page_ = new ListeningPage(frame_);
    }
    void TearDown() override { frame_->Destroy(); }

    // A field from 0 to 1000 in steps of 1, shown with two to four decimals.
    dmEditRange* MakeField(double value = 10.0)
    {
        return new dmEditRange(page_, kFieldId, value, 0.0, 1000.0, 1.0, 0, 2, 4);
    }

    // Sends a key typed into the text field; answers whether the field
    // consumed it (the text field's own editing never saw it).
    static bool TypeKey(dmEditRange* field, int keyCode, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = keyCode;
        key.m_uniChar = keyCode < WXK_START ? keyCode : WXK_NONE;
        key.SetShiftDown(modifiers & wxMOD_SHIFT);
        key.SetControlDown(modifiers & wxMOD_CONTROL);
        key.SetAltDown(modifiers & wxMOD_ALT);
        key.SetEventObject(field->GetTextField());
        return field->GetTextField()->GetEventHandler()->ProcessEvent(key);
    }

    // The user's typing: the text changes and the toolkit reports it.
    static void TypeText(dmEditRange* field, const wchar_t* text) { field->GetTextField()->SetValue(text); }

    static void LeaveField(dmEditRange* field)
    {
        wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetTextField()->GetId());
        lost.SetEventObject(field->GetTextField());
        field->GetTextField()->GetEventHandler()->ProcessEvent(lost);
    }

    wxFrame* frame_ = nullptr;
    ListeningPage* page_ = nullptr;
};

TEST_F(EditRangeTest, StartsClampedAndShownInItsFormat)
{
    dmEditRange* field = new dmEditRange(page_, kFieldId, 5000.0, 0.0, 1000.0, 1.0, 0, 2, 4);
    EXPECT_EQ(field->GetValue(), 1000.0);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"1000.00");
    EXPECT_TRUE(page_->heard.empty());  // building the field announces nothing

    field->SetValue(8.5, false);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"8.50");
    field->SetValue(8.125, false);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"8.125");
    field->SetValue(-4.0, false);
    EXPECT_EQ(field->GetValue(), 0.0);
}

TEST_F(EditRangeTest, EventCarriesTheFieldAndReachesTheParentOncePerChange)
{
    dmEditRange* field = MakeField(10.0);
    field->SetValue(12.0, true);
    ASSERT_EQ(page_->heard.size(), 1u);
    EXPECT_EQ(page_->heard[0].id, kFieldId);
    EXPECT_EQ(page_->heard[0].object, field);
    EXPECT_EQ(page_->heard[0].value, 12.0);

    field->SetValue(12.0, true);    // the value already held
    field->SetValue(5000.0, true);  // clamped to 1000: a change
    field->SetValue(2000.0, true);  // clamped to 1000 again: none
    field->SetValue(20.0, false);   // refreshing a field never announces
    EXPECT_EQ(page_->heard.size(), 2u);
    EXPECT_EQ(field->GetValue(), 20.0);
}

TEST_F(EditRangeTest, ValueChangingCanHoldBackTheEvent)
{
    class QuietField : public dmEditRange {
    public:
        using dmEditRange::dmEditRange;
        std::vector<double> asked;

    protected:
        bool OnValueChanging(double newValue) override
        {
            asked.push_back(newValue);
            return true;
        }
    };
    auto* field = new QuietField(page_, kFieldId, 1.0, 0.0, 10.0, 1.0, 0, 0, 0);
    field->SetValue(3.0, true);
    EXPECT_EQ(field->GetValue(), 3.0);
    EXPECT_EQ(field->asked, std::vector<double>{3.0});
    EXPECT_TRUE(page_->heard.empty());
}

struct KeyCase {
    const char* name;
    int keyCode;
    int modifiers;
    double start;
    double expected;
    bool consumed;
};

// Step 1 in a field from 0 to 1000.
const KeyCase kKeyCases[] = {
    {"up", WXK_UP, wxMOD_NONE, 10, 11, true},
    {"down", WXK_DOWN, wxMOD_NONE, 10, 9, true},
    {"shift up", WXK_UP, wxMOD_SHIFT, 10, 12, true},
    {"control up", WXK_UP, wxMOD_CONTROL, 10, 20, true},
    {"alt up", WXK_UP, wxMOD_ALT, 10, 110, true},
    {"shift control up", WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, 10, 30, true},
    {"shift control alt up", WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL | wxMOD_ALT, 10, 1000, true},
    {"page up", WXK_PAGEUP, wxMOD_NONE, 10, 20, true},
    {"shift page up", WXK_PAGEUP, wxMOD_SHIFT, 10, 30, true},
    {"page down", WXK_PAGEDOWN, wxMOD_NONE, 50, 40, true},
    {"control page down", WXK_PAGEDOWN, wxMOD_CONTROL, 500, 400, true},
    {"alt page down clamps at the minimum", WXK_PAGEDOWN, wxMOD_ALT, 500, 0, true},
    {"up clamps at the maximum", WXK_UP, wxMOD_CONTROL, 995, 1000, true},
    {"up at the maximum", WXK_UP, wxMOD_NONE, 1000, 1000, true},
    {"down at the minimum", WXK_DOWN, wxMOD_NONE, 0, 0, true},
    {"space", WXK_SPACE, wxMOD_NONE, 10, 10, true},
    {"digit goes on to the text", '7', wxMOD_NONE, 10, 10, false},
    {"left goes on to the text", WXK_LEFT, wxMOD_NONE, 10, 10, false},
    {"escape goes on", WXK_ESCAPE, wxMOD_NONE, 10, 10, false},
};

class EditRangeKeyTest : public EditRangeTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditRangeKeyTest, ChangesByTheStepTimesItsModifiers)
{
    const KeyCase& c = GetParam();
    dmEditRange* field = MakeField(c.start);
    EXPECT_EQ(TypeKey(field, c.keyCode, c.modifiers), c.consumed);
    EXPECT_DOUBLE_EQ(field->GetValue(), c.expected);
    EXPECT_EQ(page_->heard.size(), c.expected != c.start ? 1u : 0u);
    EXPECT_EQ(field->GetTextField()->GetValue(), vex::FormatNumber(c.expected, 0, 2, 4));
}

INSTANTIATE_TEST_SUITE_P(Keys, EditRangeKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.name); });

TEST_F(EditRangeTest, StepChangesAreShownAtOnce)
{
    dmEditRange* field = MakeField(10.0);
    TypeKey(field, WXK_UP, wxMOD_SHIFT);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"12.00");
}

TEST_F(EditRangeTest, TypedNumbersSetTheValueWhileTheTextStaysAsTyped)
{
    dmEditRange* field = MakeField(10.0);
    TypeText(field, L"12,5");
    EXPECT_EQ(field->GetValue(), 12.5);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"12,5");

    TypeText(field, L"12,5,0");  // no number: the value stays
    EXPECT_EQ(field->GetValue(), 12.5);

    TypeText(field, L"nan");
    TypeText(field, L"inf");
    EXPECT_EQ(field->GetValue(), 12.5);
    EXPECT_EQ(page_->heard.size(), 1u);

    TypeText(field, L"5000");  // above the maximum: clamped at once
    EXPECT_EQ(field->GetValue(), 1000.0);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"5000");
    EXPECT_EQ(page_->heard.size(), 2u);

    LeaveField(field);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"1000.00");
    EXPECT_EQ(page_->heard.size(), 2u);  // tidying the text announces nothing
}

TEST_F(EditRangeTest, TypingThatEndsInNoValueGoesBackWhenTheFieldIsLeft)
{
    // A width in pixels, as on the size pages. Each text is typed over the
    // one before, as when the user deletes the old number key by key.
    const std::vector<std::vector<const wchar_t*>> typings = {
        {L"abc"}, {L"0"}, {L""}, {L"1200", L"120", L"12", L"1", L""}, {L"-4"}};
    for (const auto& typing : typings) {
        SCOPED_TRACE(wxString(typing.back()));
        page_->heard.clear();
        dmEditRange* field = new dmEditRange(page_, kFieldId, 12000.0, 1.0, 30000.0, 1.0, 0, 0, 0);
        for (const wchar_t* text : typing)
            TypeText(field, text);
        LeaveField(field);
        EXPECT_EQ(field->GetValue(), 12000.0);
        EXPECT_EQ(field->GetTextField()->GetValue(), L"12000");
        // The parent hears the way back when it had heard a step on the way.
        if (!page_->heard.empty()) {
            EXPECT_EQ(page_->heard.back().value, 12000.0);
        }
        field->Destroy();
    }
}

TEST_F(EditRangeTest, ASizeTypedBelowTheRangeIsClampedNotRefused)
{
    dmEditRange* field = new dmEditRange(page_, kFieldId, 5.0, 0.01, 30000.0, 1.0, 0, 2, 4);
    TypeText(field, L"0.004");
    LeaveField(field);
    EXPECT_EQ(field->GetValue(), 0.01);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"0.01");
}

TEST_F(EditRangeTest, EscapeShowsTheValueAgain)
{
    dmEditRange* field = MakeField(10.0);
    TypeText(field, L"12,5,0");
    TypeKey(field, WXK_ESCAPE);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"10.00");
}

TEST_F(EditRangeTest, SettersLeaveValueAndTextAlone)
{
    dmEditRange* field = MakeField(10.0);
    field->SetRange(20.0, 30.0);
    field->SetFormat(3, 0, 0);
    field->SetStep(5.0);
    EXPECT_EQ(field->GetValue(), 10.0);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"10.00");

    TypeKey(field, WXK_UP);  // 10 + 5, clamped to the new minimum
    EXPECT_EQ(field->GetValue(), 20.0);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"020");
}

TEST_F(EditRangeTest, TheTextFieldHasRoomForTheWidestValueOfItsRange)
{
    // A length of up to 30000 with four decimals, as the size pages have.
    dmEditRange* field = new dmEditRange(page_, kFieldId, 1.0, 0.01, 30000.0, 1.0, 0, 2, 4);
    wxTextCtrl* text = field->GetTextField();
    // The text field's font is not always its panel's (a Japanese one is
    // wider): it is what the field's text is drawn in that counts. Measured
    // in the panel's font, the width would not do.
    text->SetFont(page_->GetFont().Scaled(2.0f));
    field->SetFormat(0, 2, 4);  // fits the field to the new font
    ASSERT_GT(text->GetTextExtent(L"88888").x, page_->GetTextExtent(L"88888").x * 3 / 2);
    const auto room = [text] { return text->GetSizeFromTextSize(text->GetTextExtent(text->GetValue()).x).x; };
    for (const double value : {29999.9999, 88888.0, 0.0101}) {
        field->SetValue(value, false);
        field->SetSize(field->GetBestSize());
        field->Layout();
        EXPECT_GE(text->GetSize().x, room()) << text->GetValue();
    }
    // A wider range makes the field wider; a narrower one keeps the width
    // it was made with.
    const int lengthWidth = field->GetBestSize().x;
    field->SetRange(0.01, 3000000.0);
    field->SetValue(2999999.9999, false);
    field->SetSize(field->GetBestSize());
    field->Layout();
    EXPECT_GT(field->GetBestSize().x, lengthWidth);
    EXPECT_GE(text->GetSize().x, room()) << text->GetValue();

    dmEditRange* small = new dmEditRange(page_, kFieldId, 1.0, 0.0, 9.0, 1.0, 0, 0, 0);
    EXPECT_EQ(small->GetTextField()->GetMinSize().x, page_->GetTextExtent(L"####.####").x);
}

TEST_F(EditRangeTest, SpinButtonMovesByOneStepPerClick)
{
    dmEditRange* field = new dmEditRange(page_, kFieldId, 10.0, 0.0, 12.0, 1.5, 0, 0, 1);
    const auto spin = [field](wxEventType type) {
        wxSpinEvent event(type, field->GetSpinButton()->GetId());
        event.SetEventObject(field->GetSpinButton());
        field->GetSpinButton()->GetEventHandler()->ProcessEvent(event);
    };
    spin(wxEVT_SPIN_UP);
    EXPECT_EQ(field->GetValue(), 11.5);
    EXPECT_EQ(field->GetTextField()->GetValue(), L"11.5");
    spin(wxEVT_SPIN_UP);  // clamped at 12
    spin(wxEVT_SPIN_UP);  // no change, no event
    EXPECT_EQ(field->GetValue(), 12.0);
    spin(wxEVT_SPIN_DOWN);
    EXPECT_EQ(field->GetValue(), 10.5);
    EXPECT_EQ(page_->heard.size(), 3u);
}

TEST_F(EditRangeTest, ClickInTheTextIsOfferedToTheFieldFirst)
{
    dmEditRange* field = MakeField();
    int textSawClick = 0;
    field->GetTextField()->Bind(wxEVT_LEFT_DOWN, [&textSawClick](wxMouseEvent& e) {
        ++textSawClick;
        e.Skip();
    });
    const auto click = [field] {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(field->GetTextField());
        return field->GetTextField()->GetEventHandler()->ProcessEvent(down);
    };

    click();  // nobody above the text takes it
    EXPECT_EQ(textSawClick, 1);

    field->Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});  // the field takes it over
    EXPECT_TRUE(click());
    EXPECT_EQ(textSawClick, 1);
}

}  // namespace
