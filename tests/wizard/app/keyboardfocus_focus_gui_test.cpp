// After a message box the keyboard is back where it was, under real keys
// (xdotool on the test's X display): also when the window's controls were
// disabled while the box was up, as a progress dialog does with every other
// window, which leaves the toolkit's window without a focused control.
#include <gtest/gtest.h>

#include <functional>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "guicontrols/gui_driver.h"
#include "wizard/app/messageboxes.h"

namespace {

using gui_driver::WaitFor;

// A window with a field, a default button and a Cancel button that Escape
// presses.
class FocusTestDialog : public wxDialog {
public:
    FocusTestDialog() : wxDialog(nullptr, wxID_ANY, gui_driver::UniqueTitle(L"Focus test"))
    {
        field = new wxTextCtrl(this, wxID_ANY);
        defaultButton = new wxButton(this, wxID_OK, L"Go");
        auto* cancel = new wxButton(this, wxID_CANCEL, L"Cancel");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(field, 0, wxALL | wxEXPAND, 8);
        column->Add(defaultButton, 0, wxALL, 8);
        column->Add(cancel, 0, wxALL, 8);
        SetSizerAndFit(column);
        defaultButton->SetDefault();
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++cancels; });
    }

    wxTextCtrl* field = nullptr;
    wxButton* defaultButton = nullptr;
    int cancels = 0;
};

class KeyboardFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog_ = new FocusTestDialog;
        dialog_->Show();
        ASSERT_TRUE(WaitFor([this] { return dialog_->IsShownOnScreen(); }));
        ASSERT_TRUE(gui_driver::FocusTopLevel(*dialog_));
        dialog_->field->SetFocus();
        ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == dialog_->field; }));
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        gui_driver::DestroyNow(dialog_);
    }

    // A box whose time on the screen runs `meanwhile`; answered with OK.
    static void ShowBox(const std::function<void()>& meanwhile)
    {
        SetMessageBoxHandler([&meanwhile](const wxString&, const MessageBoxLook&, wxWindow*) {
            meanwhile();
            return int(wxOK);
        });
        ShowMessage(1, L"Something went wrong.", nullptr, wxString());
        SetMessageBoxHandler({});
    }

    // What the progress dialog of a run does to every other window.
    static void DisableEveryWindowForAWhile()
    {
        wxWindowDisabler disabler;
        gui_driver::ProcessPending();
    }

    // Escape reaches the window at once: its Cancel button is pressed.
    void ExpectEscapeWorks()
    {
        ASSERT_TRUE(gui_driver::FocusTopLevel(*dialog_));
        ASSERT_TRUE(gui_driver::Keys("Escape"));
        EXPECT_TRUE(WaitFor([this] { return dialog_->cancels == 1; }, std::chrono::seconds(10)))
            << "Escape reached no control";
    }

    FocusTestDialog* dialog_ = nullptr;
};

}  // namespace

TEST_F(KeyboardFocusTest, TheControlThatHadTheKeyboardGetsItBack)
{
    ShowBox(&DisableEveryWindowForAWhile);
    EXPECT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == dialog_->field; }));
    ExpectEscapeWorks();
}

TEST_F(KeyboardFocusTest, WithoutItTheDefaultButtonGetsTheKeyboard)
{
    ShowBox([this] {
        DisableEveryWindowForAWhile();
        dialog_->field->Disable();
    });
    EXPECT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == dialog_->defaultButton; }));
    ExpectEscapeWorks();
}
