// Message boxes: captions, icons and buttons, and the answers of a question.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "vex/translate.h"
#include "wizard/app/messageboxes.h"

namespace {

// Every box goes to a handler that records its text and look, counts it and answers with answer_.
// The application name is swapped in SetUp and restored in TearDown.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
        savedName_ = wxAppConsole::GetInstance()->GetAppName();
        wxAppConsole::GetInstance()->SetAppName(L"Grandix 3");
        SetMessageBoxHandler([this](const wxString& text, const MessageBoxLook& look, wxWindow*) {
            shownText_ = text;
            shown_ = look;
            ++boxes_;
            return answer_;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        wxAppConsole::GetInstance()->SetAppName(savedName_);
    }

    wxString savedName_;
    int answer_ = wxOK;
    int boxes_ = 0;
    wxString shownText_;
    MessageBoxLook shown_;
};

// Kind 1 gives the Error caption and icon, and kinds 0 and 5 both give Warning. A caption of the
// caller's own drops the icon entirely.
TEST_F(MessageBoxTest, CaptionsAndStyles)
{
    const struct {
        int kind;
        const wchar_t* caption;
        const wchar_t* shownCaption;
        long style;
    } cases[] = {
        {1, L"", L"Grandix 3 - Error", wxOK | wxCENTRE | wxICON_ERROR},
        {0, L"", L"Grandix 3 - Warning", wxOK | wxCENTRE | wxICON_EXCLAMATION},
        {5, L"", L"Grandix 3 - Warning", wxOK | wxCENTRE | wxICON_EXCLAMATION},
        {1, L"Own", L"Own", wxOK | wxCENTRE},
    };
    for (const auto& c : cases) {
        ShowMessage(c.kind, L"text", nullptr, c.caption);
        EXPECT_EQ(shown_.caption, c.shownCaption);
        EXPECT_EQ(shown_.style, c.style) << c.kind << " " << wxString(c.caption);
    }
    // The toolkit's numbers for the same styles.
    EXPECT_EQ(NoticeLook(1, L"").style, 517);
    // In the toolkit's numbering, 261 is wxOK | wxCENTRE | wxICON_EXCLAMATION (4 + 1 + 256), and 5
    // is only wxOK | wxCENTRE, the style used with a caption of one's own.
    EXPECT_EQ(NoticeLook(0, L"").style, 261);
    EXPECT_EQ(NoticeLook(0, L"x").style, 5);

    ShowWarning(L"careful", nullptr, L"");
    EXPECT_EQ(shownText_, L"careful");
    EXPECT_EQ(shown_.caption, L"Grandix 3 - Warning");
}

// A question's caption is the bare application name with no suffix. 1035 is wxYES_NO | wxCENTRE |
// wxICON_QUESTION (10 + 1 + 1024).
TEST_F(MessageBoxTest, QuestionsAreCaptionedWithTheApplicationName)
{
    AskYesNo(L"Go on?", nullptr, L"");
    EXPECT_EQ(shown_.caption, L"Grandix 3");
    EXPECT_EQ(shown_.style, 1035);
    AskYesNo(L"Go on?", nullptr, L"Own");
    EXPECT_EQ(shown_.caption, L"Own");
}

// Only wxYES maps to true; wxID_NO, zero, -1 and every other tested answer give false.
TEST_F(MessageBoxTest, EveryAnswerButYesIsFalse)
{
    for (int answer :
         {int(wxYES), int(wxNO), int(wxCANCEL), int(wxOK), int(wxID_CANCEL), int(wxID_NO), -1, 0}) {
        answer_ = answer;
        EXPECT_EQ(AskYesNo(L"?", nullptr, L""), answer == wxYES) << answer;
    }
}

// The language is reset before the assertions, so a failed check cannot leave German active for
// later tests.
TEST_F(MessageBoxTest, TheErrorCaptionIsTranslatedButNotTheApplicationName)
{
    const int german = vex::FindLanguage("de_DE", false);
    ASSERT_GT(german, 0);
    vex::SetLanguage(german);
    const wxString caption = NoticeLook(1, L"").caption;
    vex::SetLanguage(0);
    EXPECT_TRUE(caption.StartsWith(L"Grandix 3 - "));
    EXPECT_NE(caption, L"Grandix 3 - Error");
}

}  // namespace
