// The built program's About box and update check, reached from the welcome
// page as a user would, with the update service played by a server inside
// the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../vex/private_home.h"
#include "http_test_server.h"
#include "program_driver.h"

namespace {

using program_test::Program;
using wizard_test::HttpTestServer;

const char kWelcome[] = "^Grandix 3 - Welcome \\[Step 1 of 7\\]$";
const char kWizard[] = "^Grandix 3 - ";

// Escape asks whether to leave; Return answers Yes.
void Leave(Program& program, const std::string& wizard)
{
    ASSERT_TRUE(program.Keys(wizard, {"Escape"}));
    const std::string question = program.WaitForWindow("^Grandix 3$");
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(program.Keys(question, {"Return"}));
}

// The program on its welcome page, with the update service answering
// `reply`.
class UpdateCheckProgram : public ::testing::Test {
protected:
    void Start(const std::string& reply)
    {
        unsetenv("HTTP_PROXY");
        // libcurl reads the lower-case proxy variables; the test server is local.
        setenv("no_proxy", "127.0.0.1", 1);
        server_ = std::make_unique<HttpTestServer>(HttpTestServer::Reply(200, reply));
        service_ = std::make_unique<vex_test::ScopedEnv>("GRANDIX_UPDATE_SERVICE_URL", server_->address());
        ASSERT_TRUE(program_.displayOk());
        ASSERT_TRUE(program_.Start({}));
        wizard_ = program_.WaitForWindow(kWelcome);
        ASSERT_FALSE(wizard_.empty());
    }

    // Next has the keyboard on the welcome page and the button comes just
    // before it. (Its access key C is also GTK's own for Cancel, so Alt+C
    // only moves the focus between the two.)
    void PressCheckForUpdate()
    {
        ASSERT_TRUE(program_.FocusAndSettle(wizard_));
        ASSERT_TRUE(program_.Keys(wizard_, {"shift+Tab", "space"}));
    }

    // Answers the window named `pattern` with `key` and waits for it to close.
    void Answer(const std::string& pattern, const std::string& screenshot, const std::string& key)
    {
        const std::string window = program_.WaitForWindow(pattern);
        ASSERT_FALSE(window.empty()) << "no window " << pattern;
        program_.Screenshot(screenshot);
        ASSERT_TRUE(program_.Keys(window, {key}));
        EXPECT_TRUE(program_.WaitForNoWindow(pattern, 10));
    }

    void LeaveAndExit()
    {
        Leave(program_, wizard_);
        EXPECT_EQ(program_.WaitForExit(60), 0);
    }

    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<vex_test::ScopedEnv> service_;
    Program program_;
    std::string wizard_;
};

TEST_F(UpdateCheckProgram, CheckForUpdateAsksTheServiceAndTellsTheAnswer)
{
    Start("latestversion=3.0.0\n");
    PressCheckForUpdate();
    Answer("^Grandix 3 Information$", "no-updates", "Return");
    ASSERT_EQ(server_->requestLines().size(), 1u);
    EXPECT_EQ(
        server_->requestLines()[0],
        "GET /check.php?product=Grandix3&version=3.0.0&build=&platform=machoXYZ0.0&lang=EN_US HTTP/1.0");
    LeaveAndExit();
    EXPECT_NE(vex_test::ReadWholeFile(program_.settingsFile()).find("LastCheckForUpdate="),
              std::string::npos);
}

TEST_F(UpdateCheckProgram, AnUpdateWithNotesIsOfferedAndEscapeAnswersNo)
{
    Start("latestversion=3.1.0\ninfo=Faster<br>Smaller\n");
    PressCheckForUpdate();
    // Yes would open the browser; the dialog's Escape is No.
    Answer("^Grandix 3$", "update-offer", "Escape");
    LeaveAndExit();
}

TEST(ProgramWebServices, AboutButtonShowsTheAboutBox)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    ASSERT_TRUE(program.Start({}));
    const std::string wizard = program.WaitForWindow(kWelcome);
    ASSERT_FALSE(wizard.empty());

    ASSERT_TRUE(program.Keys(wizard, {"alt+a"}));  // "&About"
    const std::string about = program.WaitForWindow("^About Dunmere Grandix 3\\.0$");
    ASSERT_FALSE(about.empty()) << "no About box";
    program.Screenshot("about-box");
    ASSERT_TRUE(program.Keys(about, {"Escape"}));
    EXPECT_TRUE(program.WaitForNoWindow("^About ", 10));

    Leave(program, wizard);
    EXPECT_EQ(program.WaitForExit(60), 0);
}

}  // namespace
