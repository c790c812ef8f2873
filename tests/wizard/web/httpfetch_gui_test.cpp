// A request on the GUI thread lets the windows repaint while it waits, so
// the busy window of the update check is seen; and an https server gives
// an answer only with a certificate for its name from a trusted authority:
// the test's own authority only when the test names it, else the system's.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <vector>

#include "../http_test_server.h"
#include "../tls_test_server.h"
#include "wizard/web/httpfetch.h"

namespace {

using wizard_test::HttpTestServer;
using wizard_test::TestCertificates;
using wizard_test::TlsTestServer;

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

TEST(HttpFetchTlsTest, OnlyACertificateForTheNameFromATrustedAuthorityIsAnswered)
{
    const TestCertificates certificates;
    const std::string body = "latestversion=9.9.9\n";
    struct Case {
        const char* certificate;
        bool trustTheTestAuthority;
        bool answered;
    };
    const Case cases[] = {
        {"localhost", true, true},
        {"other", true, false},       // signed by the authority for another name
        {"self", true, false},        // for localhost, but signed by itself
        {"localhost", false, false},  // an authority the system does not know
    };
    for (const Case& c : cases) {
        TlsTestServer server(certificates.Certificate(c.certificate), certificates.Key(c.certificate),
                             HttpTestServer::Reply(200, body));
        // The limit only bounds a failure: a refused handshake ends the
        // request at once.
        const auto page = FetchHttpPage(wxString::FromUTF8(server.address("check.php?product=x")), 100, 120,
                                        c.trustTheTestAuthority ? certificates.Authority() : std::string());
        const std::string what = c.certificate + std::string(c.trustTheTestAuthority ? "" : ", untrusted");
        EXPECT_EQ(page.has_value(), c.answered) << what;
        EXPECT_EQ(page.value_or(""), c.answered ? body : "") << what;
        ASSERT_TRUE(server.WaitForConnections(1)) << what;
        EXPECT_EQ(server.requests(), c.answered ? 1 : 0) << what << ": a refused server hears no request";
    }
}

// Notes what each request trusts while it lives.
class TrustRecorder {
public:
    TrustRecorder()
    {
        SetHttpTrustObserver([this](const HttpTrust& trust) { seen.push_back(trust); });
    }
    ~TrustRecorder() { SetHttpTrustObserver({}); }
    TrustRecorder(const TrustRecorder&) = delete;
    TrustRecorder& operator=(const TrustRecorder&) = delete;

    std::vector<HttpTrust> seen;
};

TEST(HttpFetchTlsTest, WithoutATestAuthorityTheSystemsAuthoritiesAreTrusted)
{
    // The program never names an authority: its requests must trust the
    // system's, or no https server would ever be answered.
    const HttpTrust system = SystemHttpTrust();
    ASSERT_FALSE(system.authorityFile.empty() && system.authorityFolder.empty())
        << "libcurl knows no authorities of the system";
    const TestCertificates certificates;
    TrustRecorder recorder;
    for (const bool named : {false, true}) {
        TlsTestServer server(certificates.Certificate("localhost"), certificates.Key("localhost"),
                             HttpTestServer::Reply(200, "latestversion=9.9.9\n"));
        const auto page = FetchHttpPage(wxString::FromUTF8(server.address("check.php")), 100, 120,
                                        named ? certificates.Authority() : std::string());
        EXPECT_EQ(page.has_value(), named);
        ASSERT_TRUE(server.WaitForConnections(1));
    }

    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0], system) << "without a test authority: " << recorder.seen[0].authorityFile << ", "
                                        << recorder.seen[0].authorityFolder;
    EXPECT_EQ(recorder.seen[1], (HttpTrust{certificates.Authority(), std::string()}))
        << "the test's authority, and no other";
}

}  // namespace
