// The numeric range field under real keyboard and mouse input (xdotool on
// the test's X display): typing, the Tab key, leaving the field, clicks in
// the text and on the spin button.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <vector>

#include "gui_driver.h"
#include "guicontrols/editrange.h"

namespace {

using gui_driver::WaitFor;

// A page like the wizard's size row: a text before the field and two after.
class EditRangeFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, gui_driver::UniqueTitle(L"Range field focus test"));
        auto* page = new wxPanel(frame_);
        before_ = new wxTextCtrl(page, wxID_ANY);
        field_ = new dmEditRange(page, wxID_ANY, 10.0, 0.0, 1000.0, 1.0, 0, 2, 4);
        after_ = new wxTextCtrl(page, wxID_ANY);
        last_ = new wxTextCtrl(page, wxID_ANY);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* window : {static_cast<wxWindow*>(before_), static_cast<wxWindow*>(field_),
                                 static_cast<wxWindow*>(after_), static_cast<wxWindow*>(last_)})
            row->Add(window, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
        page->SetSizer(row);
        frame_->SetClientSize(page->GetBestSize());
        page->Bind(dmEditValueChangedEvent,
                   [this](wxCommandEvent&) { heard_.push_back(field_->GetValue()); });
        frame_->Show();
        ASSERT_TRUE(WaitFor([this] { return frame_->IsShownOnScreen(); }));
        ASSERT_TRUE(gui_driver::FocusTopLevel(*frame_));
    }
    void TearDown() override { gui_driver::DestroyNow(frame_); }

    wxTextCtrl* Text() const { return field_->GetTextField(); }

    void FocusField()
    {
        Text()->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == Text(); }));
    }

    // The user clicks into the field, selects its text and types over it.
    void TypeIntoField(const char* text)
    {
        FocusField();
        ASSERT_TRUE(gui_driver::Keys("ctrl+a"));
        ASSERT_TRUE(gui_driver::Type(text));
        ASSERT_TRUE(WaitFor([this, text] { return Text()->GetValue() == wxString::FromUTF8(text); }));
    }

    // Which of the text controls gets what is typed next: the one that has
    // the focus once every key before it has been handled.
    wxTextCtrl* WhereTypingGoes()
    {
        for (wxTextCtrl* text : {before_, after_, last_})
            text->ChangeValue(wxString());
        if (!gui_driver::Type("q"))
            return nullptr;
        wxTextCtrl* found = nullptr;
        WaitFor([&] {
            for (wxTextCtrl* text : {before_, Text(), after_, last_})
                if (text->GetValue().Contains(L"q"))
                    found = text;
            return found != nullptr;
        });
        return found;
    }

    wxFrame* frame_ = nullptr;
    wxTextCtrl* before_ = nullptr;
    dmEditRange* field_ = nullptr;
    wxTextCtrl* after_ = nullptr;
    wxTextCtrl* last_ = nullptr;
    std::vector<double> heard_;
};

TEST_F(EditRangeFocusTest, TabMovesTheFocusByExactlyOneControl)
{
    FocusField();
    ASSERT_TRUE(gui_driver::Keys("Tab"));
    EXPECT_EQ(WhereTypingGoes(), after_);

    FocusField();
    ASSERT_TRUE(gui_driver::Keys("shift+Tab"));
    EXPECT_EQ(WhereTypingGoes(), before_);
}

TEST_F(EditRangeFocusTest, TypedCommaNumberSetsTheValueAndLeavingTidiesTheText)
{
    TypeIntoField("8,5");
    EXPECT_EQ(field_->GetValue(), 8.5);
    EXPECT_EQ(heard_, (std::vector<double>{8.0, 8.5}));  // "8," reads as 8 again: no event

    ASSERT_TRUE(gui_driver::Keys("Tab"));
    EXPECT_TRUE(WaitFor([this] { return Text()->GetValue() == L"8.50"; })) << Text()->GetValue();
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(EditRangeFocusTest, NumberAboveTheMaximumIsClampedWhileTheTextStaysUntilFocusLeaves)
{
    TypeIntoField("5000");
    EXPECT_EQ(field_->GetValue(), 1000.0);

    ASSERT_TRUE(gui_driver::Click(*after_));
    EXPECT_TRUE(WaitFor([this] { return Text()->GetValue() == L"1000.00"; })) << Text()->GetValue();
}

TEST_F(EditRangeFocusTest, ArrowKeysStepAndSpaceInsertsNothing)
{
    FocusField();
    ASSERT_TRUE(gui_driver::Keys("Up shift+Up ctrl+Up Page_Up space"));
    ASSERT_TRUE(WaitFor([this] { return field_->GetValue() == 10.0 + 1 + 2 + 10 + 10; }))
        << field_->GetValue();
    ASSERT_TRUE(gui_driver::Keys("Down"));
    ASSERT_TRUE(WaitFor([this] { return field_->GetValue() == 32.0; }));
    EXPECT_EQ(Text()->GetValue(), L"32.00");
    EXPECT_EQ(heard_, (std::vector<double>{11, 13, 23, 33, 32}));
}

TEST_F(EditRangeFocusTest, ClickIntoTheFieldSelectsTheWholeText)
{
    ASSERT_TRUE(gui_driver::Click(*after_));
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == after_; }));
    ASSERT_TRUE(gui_driver::Click(*Text()));
    EXPECT_TRUE(WaitFor([this] {
        long from = -1, to = -1;
        Text()->GetSelection(&from, &to);
        return wxWindow::FindFocus() == Text() && from == 0 && to == Text()->GetLastPosition();
    }));
}

// Clicks on the up or down part of the spin button, all sent before the
// field handles any of them. GTK 3 lays its spin buttons out flat, "-" at the
// left and "+" at the right; an upright one has "+" on top.
bool ClickSpin(const wxSpinButton& spin, bool up, int times)
{
    const wxRect rect = spin.GetScreenRect();
    const bool flat = rect.width > rect.height;
    const int nearQuarter = up ? 3 : 1;  // quarters from the left or from the bottom
    const wxPoint point =
        flat ? wxPoint(rect.x + rect.width * nearQuarter / 4, rect.y + rect.height / 2)
             : wxPoint(rect.x + rect.width / 2, rect.y + rect.height * (4 - nearQuarter) / 4);
    return gui_driver::Xdotool("mousemove --sync " + gui_driver::Coordinates(point) + " click --repeat " +
                               std::to_string(times) + " --delay 5 1");
}

TEST_F(EditRangeFocusTest, EverySpinClickStepsOnceInItsDirectionAlsoAtTheEdges)
{
    field_->SetRange(0.0, 100.0);
    field_->SetValue(50.0, false);
    wxSpinButton* spin = field_->GetSpinButton();

    // More clicks than the spin button's own range holds, so its position
    // wraps on the way; the value stops at the maximum.
    ASSERT_TRUE(ClickSpin(*spin, true, 150));
    ASSERT_TRUE(WaitFor([this] { return heard_.size() == 50u; })) << heard_.size();
    ASSERT_TRUE(ClickSpin(*spin, false, 150));
    // A click elsewhere comes after every spin click: once it has moved the
    // focus, all of them have been handled.
    ASSERT_TRUE(gui_driver::Click(*after_));
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == after_; }));

    ASSERT_EQ(heard_.size(), 150u);
    for (size_t i = 0; i < heard_.size(); ++i) {
        const double expected = i < 50 ? 51.0 + i : 99.0 - (i - 50);
        ASSERT_EQ(heard_[i], expected) << "event " << i;
    }
    EXPECT_EQ(field_->GetValue(), 0.0);
    EXPECT_EQ(Text()->GetValue(), L"0.00");
}

}  // namespace
