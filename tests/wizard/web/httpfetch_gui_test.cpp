// A request on the GUI thread lets the windows repaint while it waits, so
// the busy window of the update check is seen.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include "../http_test_server.h"
#include "wizard/web/httpfetch.h"

namespace {

using wizard_test::HttpTestServer;

TEST(HttpFetchGuiTest, WindowsRepaintWhileTheRequestWaits)
{
    // Silent until the window is painted with the request in: then it hangs
    // up, which ends the request at once. Without repaints the request runs
    // into its limit.
    bool painted = false;
    wizard_test::HttpTestScript silent;
    silent.silentAfterwards = true;
    HttpTestServer server(silent);
    // On the stack, so that it is gone with the test, before its handler's
    // server and flag.
    wxFrame frame(nullptr, wxID_ANY, L"Waiting");
    frame.Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(&frame);
        painted = true;
        if (server.requestLines().empty())
            frame.Refresh();  // paint again until the request has arrived
        else
            server.Stop();
    });
    wxGUIEventLoop loop;
    const wxEventLoopActivator active(&loop);
    frame.Show();
    EXPECT_FALSE(FetchHttpPage(wxString::FromUTF8(server.address()), 100, 60));
    EXPECT_TRUE(painted);
    EXPECT_EQ(server.requestLines().size(), 1u);
}

}  // namespace
