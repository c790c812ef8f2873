// An output file that appeared after its name was chosen: Start asks before
// it is replaced, No leaves it as it is, and a file that appears even later
// is reported once, by name, instead of ending the run without a word; a
// folder is reported once as what it is.
#include <gtest/gtest.h>

#include "../log_capture.h"
#include "../wizard_test_support.h"
#include "vex/translate.h"
#include "small_run_fixture.h"
#include "wizard/pages/outputname.h"
#include "wizard/pages/wizardresizer.h"

using namespace jobtest;

namespace {

// A view that lets the run go on to its end.
class QuietView : public ResizeRunView {
public:
    void Wait() override { std::this_thread::yield(); }
    bool Update(int) override { return true; }
    bool ConfirmAbort() override { return false; }
    void ResumeAfterCancel() override {}
};

using ExistingOutputTest = SmallRunTest;

}  // namespace

TEST_F(ExistingOutputTest, StartAsksOnlyForAFileTheUserHasNotAgreedToLose)
{
    const struct {
        const char* what;
        bool fileThere;
        int policy;
        int answer;
        bool asked;
        bool goesOn;
        int policyAfter;
    } cases[] = {
        {"no file", false, kExistsFail, wxYES, false, true, kExistsFail},
        {"a file, No", true, kExistsFail, wxNO, true, false, kExistsFail},
        {"a file, Yes", true, kExistsFail, wxYES, true, true, kExistsOverwrite},
        {"a file agreed to on the name page", true, kExistsOverwrite, wxNO, false, true, kExistsOverwrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        if (c.fileThere)
            WriteText(output, "the file that appeared");
        doc.SetExistsPolicy(c.policy);
        wizard_test::BoxAnswers boxes({c.answer});

        EXPECT_EQ(AgreeToReplaceAnExistingOutput(doc), c.goesOn);

        EXPECT_EQ(doc.GetExistsPolicy(), c.policyAfter);
        ASSERT_EQ(boxes.texts.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.texts[0], L"'" + Wx(output) + L"' already exists.\nDo you want to overwrite it?");
            EXPECT_EQ(boxes.parents[0], nullptr);
        }
        if (c.fileThere) {
            EXPECT_EQ(ReadAll(output), "the file that appeared");
        }
    }
}

TEST_F(ExistingOutputTest, YesOnStartReplacesTheFile)
{
    WriteText(output, "the file that appeared");
    wizard_test::BoxAnswers boxes({wxYES});
    ASSERT_TRUE(AgreeToReplaceAnExistingOutput(doc));
    QuietView view;

    EXPECT_TRUE(RunWizardResize(doc, view));

    EXPECT_NE(ReadAll(output), "the file that appeared");
    EXPECT_EQ(ReadAll(output).substr(0, 2), "BM");
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(ExistingOutputTest, AFileThatAppearsAfterTheQuestionIsReportedOnceAndKept)
{
    // Start found no file; one appears before the worker begins.
    doc.SetExistsPolicy(kExistsFail);
    WriteText(output, "the file that appeared");
    QuietView view;
    wizard_test::LogCapture log;

    EXPECT_FALSE(RunWizardResize(doc, view));
    wxLog::FlushActive();  // what the worker logged

    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].first, wxLOG_Error);
    EXPECT_EQ(log.records[0].second, L"'" + Wx(output) + L"' already exists.");
    EXPECT_EQ(ReadAll(output), "the file that appeared");
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(ExistingOutputTest, AFolderThatAppearsBeforeStartIsReportedOnceForWhatItIs)
{
    // Whether or not the user agreed to replace a file of that name: a
    // folder is no file in the way, and is said to be a folder, once.
    for (const int policy : {kExistsFail, kExistsOverwrite}) {
        SCOPED_TRACE(policy);
        fs::remove_all(output);
        doc.SetExistsPolicy(policy);
        fs::create_directory(output);
        WriteText((fs::path(output) / "inside").string(), "kept");
        wizard_test::BoxAnswers boxes({wxNO});
        QuietView view;
        wizard_test::LogCapture log;

        ASSERT_TRUE(AgreeToReplaceAnExistingOutput(doc));
        EXPECT_FALSE(RunWizardResize(doc, view));
        wxLog::FlushActive();  // what the worker logged

        EXPECT_TRUE(boxes.texts.empty());
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].first, wxLOG_Error);
        EXPECT_EQ(log.records[0].second,
                  L"Unable to create the file '" + Wx(output) + L"'.\nA folder of that name exists");
        EXPECT_EQ(ReadAll((fs::path(output) / "inside").string()), "kept");
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

TEST_F(ExistingOutputTest, TheReportSpeaksTheInterfaceLanguage)
{
    vex::SetLanguage(vex::FindLanguage("de_DE", false));
    const wxString report = OutputExistsText();
    const wxString question = OverwriteQuestionText();
    vex::SetLanguage(0);

    EXPECT_EQ(report, L"'%s' ist bereits vorhanden.");
    EXPECT_TRUE(question.StartsWith(report + L"\n"));
}
