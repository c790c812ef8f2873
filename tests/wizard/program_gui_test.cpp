// The built program, started and driven as a user would: through its
// windows' titles and the keyboard.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../vex/private_home.h"
#include "program_driver.h"

namespace {

using program_test::Program;

const char kWelcome[] = "^Grandix 3 - Welcome \\[Step 1 of 7\\]$";
const char kChooseImage[] = "^Grandix 3 - Choose Image \\[Step 2 of 7\\]$";
const char kQuestion[] = "^Grandix 3$";  // Yes/No questions and notices
const char kWizard[] = "^Grandix 3 - ";

// Escape asks whether to leave; Return answers Yes.
void CancelAndConfirm(Program& program)
{
    const std::string wizard = program.WaitForWindow(kWizard);
    ASSERT_FALSE(wizard.empty());
    ASSERT_TRUE(program.Keys(wizard, {"Escape"}));
    const std::string question = program.WaitForWindow(kQuestion);
    ASSERT_FALSE(question.empty()) << "no question before leaving";
    program.Screenshot("cancel-question");
    ASSERT_TRUE(program.Keys(question, {"Return"}));
}

TEST(Program, StartsOnTheWelcomePageWithAnyArgumentsAndCancelEndsIt)
{
    const std::vector<std::vector<std::string>> argumentSets = {
        {}, {"--noversion"}, {"--noversion", "x.jpg"}};
    for (const auto& arguments : argumentSets) {
        SCOPED_TRACE(std::to_string(arguments.size()) + " arguments");
        Program program;
        ASSERT_TRUE(program.displayOk());
        ASSERT_TRUE(program.Start(arguments));
        EXPECT_FALSE(program.WaitForWindow(kWelcome).empty());
        program.Screenshot("welcome");
        CancelAndConfirm(program);
        EXPECT_EQ(program.WaitForExit(60), 0);
        EXPECT_FALSE(std::filesystem::exists(program.settingsFile())) << "cancel stores nothing";
    }
}

TEST(Program, AnImageThatCannotBeOpenedIsReportedOnceAndKeepsThePage)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    const std::string noise = (program.home() / "noise.png").string();
    {
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(char((i * 7919 + 13) % 251));
    }
    ASSERT_TRUE(program.Start({}));
    const std::string wizard = program.WaitForWindow(kWelcome);
    ASSERT_FALSE(wizard.empty());
    ASSERT_TRUE(program.Keys(wizard, {"alt+n"}));
    ASSERT_FALSE(program.WaitForWindow(kChooseImage).empty());
    // The file name has the keyboard.
    ASSERT_TRUE(program.Keys(wizard, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(wizard, noise));
    program.Screenshot("choose-image");
    ASSERT_TRUE(program.Keys(wizard, {"alt+n"}));

    const std::string error = program.WaitForWindow("^Grandix 3 Error$");
    ASSERT_FALSE(error.empty()) << "the failed open is shown";
    program.Screenshot("open-error");
    ASSERT_TRUE(program.Keys(error, {"Return"}));
    EXPECT_TRUE(program.WaitForNoWindow("^Grandix 3 Error$", 10));
    EXPECT_EQ(program.WindowName(wizard), "Grandix 3 - Choose Image [Step 2 of 7]");

    CancelAndConfirm(program);
    EXPECT_EQ(program.WaitForExit(60), 0);
}

TEST(Program, TheLanguageChosenIsTheNextStartsLanguage)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    ASSERT_TRUE(program.Start({}));
    const std::string wizard = program.WaitForWindow(kWelcome);
    ASSERT_FALSE(wizard.empty());
    // Next has the keyboard on the welcome page; Shift+Tab leads back over
    // Check for Update to the language list. Deutsch is the sixth language
    // after English. Each step waits until the program has handled the one
    // before: until the program is first idle Tab follows the controls'
    // places on screen, not their order, and a list that is not open yet
    // lets its keys fall to the page.
    ASSERT_TRUE(program.FocusAndSettle(wizard));
    // The open list would choose the item under the pointer.
    ASSERT_EQ(program.Xdotool({"mousemove", "0", "0"}).status, 0);
    for (const char* key : {"shift+Tab", "shift+Tab", "alt+Down"}) {
        ASSERT_EQ(program.Xdotool({"key", key}).status, 0);
        ASSERT_TRUE(program.WaitUntilIdle(500, 60));
    }
    program.Screenshot("language-list");
    ASSERT_EQ(
        program.Xdotool({"key", "--delay", "80", "Down", "Down", "Down", "Down", "Down", "Down", "Return"})
            .status,
        0);
    const std::string notice = program.WaitForWindow(kQuestion);
    ASSERT_FALSE(notice.empty()) << "no notice";
    program.Screenshot("language-notice");
    ASSERT_TRUE(program.Keys(notice, {"Return"}));
    EXPECT_EQ(program.WindowName(wizard), "Grandix 3 - Welcome [Step 1 of 7]")
        << "the interface keeps its language";
    CancelAndConfirm(program);
    ASSERT_EQ(program.WaitForExit(60), 0);
    EXPECT_NE(vex_test::ReadWholeFile(program.commonSettingsFile()).find("Language=de_DE"),
              std::string::npos);

    ASSERT_TRUE(program.Start({}));
    EXPECT_FALSE(program.WaitForWindow("^Grandix 3 - Willkommen ").empty());
    program.Screenshot("welcome-german");
    const std::string german = program.WaitForWindow(kWizard);
    ASSERT_TRUE(program.Keys(german, {"Escape"}));
    const std::string question = program.WaitForWindow(kQuestion);
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(program.Keys(question, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

}  // namespace
