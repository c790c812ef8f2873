// The message box with a remembered answer: which stored values answer
// without asking, what each answer stores, and the dialog's check box,
// choices and buttons. The dialog is answered from inside its own modal loop.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../vex/case_names.h"
#include "guicontrols/rememberedmessagebox.h"
#include "modal_dialog_driver.h"
#include "remembered_answer_fixture.h"
#include "vex/settings.h"

namespace {

namespace fs = std::filesystem;

// The box keeps the answer for kKey at this full path of the Common settings, so Stored() reads
// exactly what ShowPersistentMessageBox wrote and the stored-value cases can plant an answer there
// beforehand.
const wxString kKey = L"TestNote";
const wxString kStoredPath = L"/HiddenDialogs/TestNote";

// The check box is found by its window name; dynamic_cast gives null if no check box carries that
// name.
wxCheckBox* CheckBoxOf(wxPMessageDialog& dialog)
{
    return dynamic_cast<wxCheckBox*>(dialog.FindWindow(L"check"));
}

// The user ticks or unticks the box.
void SetChecked(wxPMessageDialog& dialog, bool checked)
{
    // SetValue alone sends no event, so the handler that enables No and the choices would not run;
    // the hand-made wxEVT_CHECKBOX carries the new state in its int, as a user's click does.
    wxCheckBox* check = CheckBoxOf(dialog);
    // ASSERT_NE in a void helper returns from this helper only; the calling action goes on and the
    // test is marked failed.
    ASSERT_NE(check, nullptr);
    check->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(checked ? 1 : 0);
    check->GetEventHandler()->ProcessEvent(event);
}

// A click on a button; also reaches a disabled one, as a way past the
// interface that the code must still guard against.
void Press(wxDialog& dialog, int id)
{
    // Streaming the id into the failure names the button that was missing.
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void PressEscape(wxDialog& dialog)
{
    // wxDialog turns Escape into a cancel in its own char-hook handling, so the event goes to the
    // dialog itself rather than to a child.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(escape);
}

// Meant only for Yes/No styles: the lookup is dereferenced without a check.
bool NoIsEnabled(wxPMessageDialog& dialog)
{
    return dialog.FindWindow(wxID_NO)->IsEnabled();
}

class RememberedMessageBoxTest : public RememberedAnswerFixture {
protected:
    static std::optional<long> Stored() { return StoredAt(kStoredPath); }

    // Shows the box for kKey with the application's settings; `answer`, when
    // given, acts on the dialog. Reports whether the dialog was shown.
    int Show(long style, const std::function<void(wxPMessageDialog&)>& answer, bool* asked = nullptr,
             PersistentMessageInfo* info = nullptr)
    {
        // The driver must exist before the modal loop starts, because its timer fires inside that
        // loop; it is destroyed on return, which stops the timer, so each call gets a fresh driver
        // and a fresh Answered().
        ModalDialogDriver<wxPMessageDialog> driver(answer);
        const int result =
            ShowPersistentMessageBox(kKey, L"Something to note.", L"Grandix", style, frame_, nullptr, info);
        // Answered() is true only if a modal wxPMessageDialog came up and the action ran, so an
        // answer given from the stored value leaves `asked` false.
        if (asked)
            *asked = driver.Answered();
        return result;
    }
};

// `stored` is planted before the call (nullopt plants nothing), `expected` is the code returned,
// and `asks` says whether the dialog had to come up and be answered with OK.
struct StoredCase {
    const char* name;
    std::optional<long> stored;
    int expected;
    bool asks;
};

// Absent, 0 and -1 make the box ask; 32 and 64 come back as wxYES and wxNO; any other stored
// value, such as 7, is returned as it stands without asking.
const StoredCase kStoredCases[] = {
    {"absent asks", std::nullopt, wxOK, true},
    {"zero asks", 0, wxOK, true},
    {"minus one asks", -1, wxOK, true},
    {"yes", wxYES, wxYES, false},
    {"old yes", 32, wxYES, false},
    {"no", wxNO, wxNO, false},
    {"old no", 64, wxNO, false},
    {"ok", wxOK, wxOK, false},
    {"cancel", wxCANCEL, wxCANCEL, false},
    {"anything else", 7, 7, false},
};

class StoredAnswerTest : public RememberedMessageBoxTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAnswerTest, AnswersWithoutAskingOrAsks)
{
    const StoredCase& c = GetParam();
    // For the absent case nothing is written, so the key stays missing in the private settings
    // folder.
    if (c.stored) {
        ASSERT_TRUE(vex::WriteCommonInt(kStoredPath, *c.stored));
    }
    bool asked = false;
    // The style is wxOK alone, so a case that asks can only end with wxOK from the pressed button.
    const int result = Show(
        wxOK | wxICON_WARNING, [](wxPMessageDialog& d) { Press(d, wxID_OK); }, &asked);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(asked, c.asks);
}

// CaseName turns each readable case name into a valid test name.
INSTANTIATE_TEST_SUITE_P(Values, StoredAnswerTest, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.name); });

// `check` is the box's state just before `button` is pressed; `stored` is what must then be found
// at kStoredPath, nullopt meaning nothing at all.
struct StoringCase {
    const char* name;
    long style;
    bool noNo;
    bool check;
    int button;
    int expected;
    std::optional<long> stored;
};

// Ticked answers store their code and unticked ones store -1; Cancel stores nothing. With noNo and
// the box ticked, No is disabled but Press still reaches it, and the code returns wxNO without
// storing it.
const StoringCase kStoringCases[] = {
    {"ok with the box stores ok", wxOK, false, true, wxID_OK, wxOK, wxOK},
    {"ok without the box stores minus one", wxOK, false, false, wxID_OK, wxOK, -1},
    {"cancel stores nothing", wxOK | wxCANCEL, false, true, wxID_CANCEL, wxCANCEL, std::nullopt},
    {"yes with the box", wxYES_NO, false, true, wxID_YES, wxYES, wxYES},
    {"no with the box", wxYES_NO, false, true, wxID_NO, wxNO, wxNO},
    {"no without the box", wxYES_NO, true, false, wxID_NO, wxNO, -1},
    {"no that must not be remembered", wxYES_NO, true, true, wxID_NO, wxNO, std::nullopt},
    {"yes in a box that must not remember no", wxYES_NO, true, true, wxID_YES, wxYES, wxYES},
};

class StoringTest : public RememberedMessageBoxTest, public ::testing::WithParamInterface<StoringCase> {};

TEST_P(StoringTest, StoresWhatTheUserChose)
{
    const StoringCase& c = GetParam();
    PersistentMessageInfo info;
    info.checkBoxLabel = L"Don't display this message again";
    info.noNo = c.noNo;
    const int result = Show(
        c.style,
        [&c](wxPMessageDialog& d) {
            SetChecked(d, c.check);
            Press(d, c.button);
        },
        nullptr, &info);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(Stored(), c.stored);
    // With no choices, info.selected reports 0 for a ticked box and -1 for an unticked one; after
    // Cancel it is not checked.
    if (c.expected != wxCANCEL) {
        EXPECT_EQ(info.selected, c.check ? 0 : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StoringTest, ::testing::ValuesIn(kStoringCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.name); });

// The first call ticks the box and stores wxOK; the second finds that value, returns it without
// showing the dialog, so its driver never answers and `asked` turns false.
TEST_F(RememberedMessageBoxTest, RememberedAnswerHidesTheBoxNextTime)
{
    bool asked = false;
    Show(
        wxOK,
        [](wxPMessageDialog& d) {
            SetChecked(d, true);
            Press(d, wxID_OK);
        },
        &asked);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Show(
                  wxOK, [](wxPMessageDialog& d) { Press(d, wxID_OK); }, &asked),
              wxOK);
    EXPECT_FALSE(asked);
}

TEST_F(RememberedMessageBoxTest, UntickedAnswerAsksAgainWithTheBoxUnticked)
{
    // OK with the box unticked stores -1, which makes the next call ask again.
    Show(wxOK, [](wxPMessageDialog& d) { Press(d, wxID_OK); });
    ASSERT_EQ(Stored(), -1);

    // Even a caller that would preselect the box finds it unticked now.
    PersistentMessageInfo info;
    info.checkBoxLabel = L"Remember";
    // Alone, a preselected answer would tick the box, as ChoicesFollowTheCheckBox shows; the
    // stored -1 must win over it.
    info.selected = 0;
    bool startedChecked = true;
    bool asked = false;
    Show(
        wxOK,
        [&startedChecked](wxPMessageDialog& d) {
            startedChecked = CheckBoxOf(d)->GetValue();
            Press(d, wxID_OK);
        },
        &asked, &info);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(startedChecked);
}

TEST_F(RememberedMessageBoxTest, DefaultRecordOffersTheUntranslatedCheckBox)
{
    wxString label;
    Show(wxOK, [&label](wxPMessageDialog& d) {
        label = CheckBoxOf(d)->GetLabel();
        Press(d, wxID_OK);
    });
    EXPECT_EQ(label, L"Don't show this message again ");
}

// The answer must land in the Common preferences file under the configuration folder, and the loop
// checks that the home folder holds nothing but that configuration folder.
TEST_F(RememberedMessageBoxTest, AnswersLiveInTheCommonSettingsFileAlone)
{
    Show(wxOK, [](wxPMessageDialog& d) {
        SetChecked(d, true);
        Press(d, wxID_OK);
    });
    const std::string text = vex_test::ReadWholeFile(home_.configFolder() / "Dunmere" / "Common Preferences");
    EXPECT_NE(text.find("[HiddenDialogs]"), std::string::npos) << text;
    EXPECT_NE(text.find("TestNote=4"), std::string::npos) << text;
    // No settings file of the toolkit's own appears in the home folder.
    for (const auto& entry : fs::directory_iterator(home_.path()))
        EXPECT_EQ(entry.path(), home_.configFolder()) << "unexpected " << entry.path();
}

TEST_F(RememberedMessageBoxTest, CallersConfigurationIsUsedAsGiven)
{
    // An in-memory configuration with no files; its current path is moved away from the root to
    // see that the box reads and writes by full path and puts the path back.
    wxFileConfig config(L"", L"", L"", L"", 0);
    config.SetPath(L"/Elsewhere");
    ModalDialogDriver<wxPMessageDialog> driver([](wxPMessageDialog& d) {
        SetChecked(d, true);
        Press(d, wxID_YES);
    });
    EXPECT_EQ(ShowPersistentMessageBox(kKey, L"Question?", L"Grandix", wxYES_NO, frame_, &config), wxYES);
    // kStoredPath is absolute, so it reads the answer regardless of the current path; the
    // application's own settings must stay untouched.
    EXPECT_EQ(config.ReadLong(kStoredPath, 0), wxYES);
    EXPECT_EQ(config.GetPath(), L"/Elsewhere");
    EXPECT_FALSE(Stored().has_value());
}

// The dialog on its own.
class PMessageDialogTest : public RememberedMessageBoxTest {
protected:
    // Builds `count` choices labelled "choice 0", "choice 1" and so on, with `selected` as the
    // preselected index (-1 for none).
    static PersistentMessageInfo WithChoices(int count, int selected)
    {
        PersistentMessageInfo info;
        info.checkBoxLabel = L"Always do this";
        for (int i = 0; i < count; ++i)
            info.choices.Add(wxString::Format(L"choice %d", i));
        info.selected = selected;
        return info;
    }

    int ShowDialog(long style, const PersistentMessageInfo& info,
                   const std::function<void(wxPMessageDialog&)>& action)
    {
        // The dialog is built before the driver, and the driver's timer finds it once ShowModal
        // has put it on screen.
        wxPMessageDialog dialog(frame_, L"Message", L"Caption", style, info);
        ModalDialogDriver<wxPMessageDialog> driver(action);
        return dialog.ShowModal();
    }
};

TEST_F(PMessageDialogTest, ChoicesFollowTheCheckBox)
{
    std::vector<bool> enabled;
    int answer = -2;
    // Three choices with the last preselected: unticking gives -1 and disables every radio button,
    // and ticking again brings back index 2.
    const int result = ShowDialog(wxOK, WithChoices(3, 2), [&](wxPMessageDialog& d) {
        EXPECT_TRUE(CheckBoxOf(d)->GetValue());  // a preselected choice ticks the box
        EXPECT_EQ(d.GetAnswerIndex(), 2);
        SetChecked(d, false);
        EXPECT_EQ(d.GetAnswerIndex(), -1);
        for (wxWindow* child : d.GetChildren())
            if (child->GetName() == L"radioButton")
                enabled.push_back(child->IsEnabled());
        SetChecked(d, true);
        answer = d.GetAnswerIndex();
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxOK);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(answer, 2);
}

TEST_F(PMessageDialogTest, AtMostSixChoicesAndNoneForASingleOne)
{
    // Neither dialog is shown; constructing them is enough to count their children.
    wxPMessageDialog many(frame_, L"Message", L"Caption", wxOK, WithChoices(8, -1));
    wxPMessageDialog single(frame_, L"Message", L"Caption", wxOK, WithChoices(1, 0));
    const auto radios = [](wxWindow& dialog) {
        int count = 0;
        for (wxWindow* child : dialog.GetChildren())
            count += child->GetName() == L"radioButton";
        return count;
    };
    // Eight choices give six radio buttons, and with nothing preselected the box starts unticked;
    // a single choice gets no radio button, and preselecting it ticks the box, giving answer index
    // 0.
    EXPECT_EQ(radios(many), 6);
    EXPECT_FALSE(CheckBoxOf(many)->GetValue());
    EXPECT_EQ(radios(single), 0);
    EXPECT_EQ(single.GetAnswerIndex(), 0);  // ticked, no choices
}

TEST_F(PMessageDialogTest, NoIsDisabledWhileTheBoxIsTicked)
{
    PersistentMessageInfo info;
    info.checkBoxLabel = L"Remember";
    info.noNo = true;
    std::vector<bool> noEnabled;
    // No starts enabled, is disabled while the box is ticked and enabled again once it is
    // unticked; pressing No then ends the dialog.
    ShowDialog(wxYES_NO, info, [&noEnabled](wxPMessageDialog& d) {
        noEnabled.push_back(NoIsEnabled(d));
        SetChecked(d, true);
        noEnabled.push_back(NoIsEnabled(d));
        SetChecked(d, false);
        noEnabled.push_back(NoIsEnabled(d));
        Press(d, wxID_NO);
    });
    EXPECT_EQ(noEnabled, (std::vector<bool>{true, false, true}));
}

struct DismissCase {
    const char* name;
    long style;
    bool closes;
};

const DismissCase kDismissCases[] = {
    {"yes no must be answered", wxYES_NO, false},
    {"yes no cancel", wxYES_NO | wxCANCEL, true},
    {"ok cancel", wxOK | wxCANCEL, true},
    {"ok alone", wxOK, true},
};

class DismissTest : public PMessageDialogTest, public ::testing::WithParamInterface<DismissCase> {};

// Each style is tried twice, first by Escape and then by the close box; a dialog that stays modal
// is ended with No, so a result of wxNO shows that the dismissal was refused.
TEST_P(DismissTest, EscapeAndTheCloseBoxCancelUnlessAnAnswerIsNeeded)
{
    const DismissCase& c = GetParam();
    PersistentMessageInfo info;
    for (const bool byEscape : {true, false}) {
        bool stayedOpen = false;
        const int result = ShowDialog(c.style, info, [&](wxPMessageDialog& d) {
            if (byEscape)
                PressEscape(d);
            else
                d.Close();
            stayedOpen = d.IsModal();
            if (stayedOpen)
                Press(d, wxID_NO);
        });
        EXPECT_EQ(stayedOpen, !c.closes) << (byEscape ? "escape" : "close box");
        EXPECT_EQ(result, c.closes ? wxCANCEL : wxNO) << (byEscape ? "escape" : "close box");
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, DismissTest, ::testing::ValuesIn(kDismissCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.name); });

}  // namespace
