// The framework's objects that the program itself never makes: the event
// logger in a handler chain, the busy-cursor timer, the toolbar menu handler
// and the application of a product family.
#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/utils.h>

#include "../gui_driver.h"
#include "wizard/app/busycursortimer.h"
#include "wizard/app/eventlogger.h"
#include "wizard/app/lqapp.h"
#include "wizard/app/viewtoolbarmenu.h"

namespace {

using wizard_test::WaitUntil;

// Answers the events of one type and counts them.
class Counter : public wxEvtHandler {
public:
    explicit Counter(const wxEventTypeTag<wxCommandEvent>& type)
    {
        Bind(type, [this](wxCommandEvent&) { ++heard; });
    }
    int heard = 0;
};

// An image application that records its toolbar style.
class RecordingApp : public rnImageApp {
public:
    bool InitApplication() override { return true; }
    int GetProductId() const override { return 7; }
    void OpenFile(const wxString&, int) override {}
    void SetToolbarStyle(long style) override { styles.push_back(style); }
    std::vector<long> styles;
};

class FamilyApp : public lqApp {
public:
    bool InitApplication() override { return true; }
    int GetProductId() const override { return 8; }
    void OpenFile(const wxString&, int) override {}
};

}  // namespace

TEST(EventLoggerTest, PassesEveryEventToTheNextHandler)
{
    EventLogger logger;
    wxCommandEvent menu(wxEVT_MENU, 5);
    EXPECT_FALSE(logger.ProcessEvent(menu)) << "nothing behind it";

    Counter next(wxEVT_MENU);
    logger.SetNextHandler(&next);
    EXPECT_TRUE(logger.ProcessEvent(menu));
    EXPECT_EQ(next.heard, 1);
    wxCommandEvent other(wxEVT_BUTTON, 5);
    EXPECT_FALSE(logger.ProcessEvent(other)) << "the next handler's answer";
    logger.SetNextHandler(nullptr);
}

TEST(BusyCursorTimerTest, TheTimerEndsItsCursor)
{
    rn::_rnBusyCursorTimer timer;
    timer.Start(50);
    EXPECT_TRUE(wxIsBusy());
    timer.Start(50);  // again: still one busy cursor, one timer
    EXPECT_TRUE(WaitUntil([&] { return !timer.IsShowingCursor(); }));
    EXPECT_FALSE(wxIsBusy()) << "both starts are over";

    {
        rn::_rnBusyCursorTimer gone;
        gone.Start(60000);
        EXPECT_TRUE(wxIsBusy());
    }
    EXPECT_FALSE(wxIsBusy()) << "deleting the timer ends its cursor";
}

TEST(ViewToolBarMenuTest, TheCheckMarkIsStoredAndShown)
{
    wxAppConsole* saved = wxApp::GetInstance();
    auto app = std::make_unique<RecordingApp>();
    wxApp::SetInstance(app.get());
    {
        wxFileConfig config(L"", L"", L"", L"", 0);
        ViewToolBarMenu handler(*app, &config);
        struct Case {
            bool checked;
            long stored, style;
        };
        for (const Case& c : {Case{true, -3, 0x40}, Case{false, 0, 0}}) {
            wxCommandEvent command(wxEVT_MENU, 4711);
            command.SetInt(c.checked ? 1 : 0);
            handler.ProcessEvent(command);
            EXPECT_EQ(config.ReadLong(L"ViewToolbar", 99), c.stored) << c.checked;
            ASSERT_FALSE(app->styles.empty());
            EXPECT_EQ(app->styles.back(), c.style) << c.checked;
        }
    }
    app.reset();
    wxApp::SetInstance(saved);
}

TEST(FamilyAppTest, HasAProductScopeOfItsOwn)
{
    // Making an application object makes it the toolkit's; the test's own
    // comes back afterwards.
    wxAppConsole* saved = wxApp::GetInstance();
    {
        FamilyApp family;
        EXPECT_FALSE(family.GetProductScopeName().empty());
        RecordingApp alone;
        EXPECT_TRUE(alone.GetProductScopeName().empty());
    }
    wxApp::SetInstance(saved);
}
