// The update check against a server inside the test: what is asked, how each
// kind of answer is read, and what is remembered in the settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/toplevel.h>

#include "../http_test_server.h"
#include "../log_capture.h"
#include "vex/appidentity.h"
#include "vex/private_home.h"
#include "vex/settings.h"
#include "wizard/web/httpfetch.h"
#include "wizard/web/updatecheck.h"
#include "wizard/web/webaddresses.h"

namespace {

using wizard_test::HttpTestScript;
using wizard_test::HttpTestServer;

// A proxy named in the environment would get the requests meant for the
// server inside the test.
struct NoProxyForTheTestServer {
    vex_test::ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
    vex_test::ScopedEnv noProxyUpper{"NO_PROXY", "127.0.0.1"};
};

class TestIdentity : public vex::AppIdentity {
public:
    wxString GetProductName() const override { return L"Grandix 3"; }
};

const UpdateQueryContext kMacContext{L"macho10.5.8i", L"EN_US", 'B'};

// Every test has its own settings and points the check at its own server.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("HTTP_PROXY");
        vex::SetAppIdentity(&identity_);
    }
    void TearDown() override { vex::SetAppIdentity(nullptr); }

    // Runs the whole check against a server giving `reply`.
    UpdateInfo Check(const std::string& reply, const UpdateQueryContext& context = kMacContext)
    {
        HttpTestScript script;
        script.head = reply;
        return Check(script, context);
    }

    // Runs the whole check against a server following `script`.
    UpdateInfo Check(const HttpTestScript& script, const UpdateQueryContext& context = kMacContext)
    {
        HttpTestServer server(script);
        vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", server.address());
        UpdateInfo info(L"Grandix 3", L"3.0.0", wxString(), wxString());
        PerformUpdateCheck(info, context, false);
        lastRequests_ = server.requestLines();
        return info;
    }

    static bool LastCheckWritten()
    {
        wxString value;
        return vex::ReadConfigString(vex::kConfigApp, vex::kLastCheckForUpdateKey, value, wxString());
    }

    NoProxyForTheTestServer noProxy_;
    vex_test::PrivateHome home_;
    TestIdentity identity_;
    std::vector<std::string> lastRequests_;
};

struct QueryCase {
    const char* name;
    const wchar_t* product;
    const wchar_t* oem;
    UpdateQueryContext context;
    const char* expectedRequest;
};

TEST_F(UpdateCheckTest, QueryReachesTheServiceWithoutBlanksAndEncoded)
{
    const QueryCase cases[] = {
        {"ordinary distribution sends no vc", L"Grandix 3", L"", kMacContext,
         "GET /check.php?product=Grandix3&version=3.0.0&build=&platform=macho10.5.8i&lang=EN_US HTTP/1.0"},
        {"OEM distribution sends its code",
         L"Grandix 3",
         L"",
         {L"macho10.5.8i", L"de_DE", 'D'},
         "GET /check.php?product=Grandix3&version=3.0.0&build=&platform=macho10.5.8i&lang=de_DE&vc=44 "
         "HTTP/1.0"},
        {"code 0 is left out",
         L"Grandix 3",
         L"",
         {L"machoXYZ0.0", L"fr_FR", 0},
         "GET /check.php?product=Grandix3&version=3.0.0&build=&platform=machoXYZ0.0&lang=fr_FR HTTP/1.0"},
        {"blanks go from every value",
         L" Grandix  3 ",
         L"Partner Edition",
         {L"macho 10.4", L"pt BR", 'B'},
         "GET /check.php?product=Grandix3&version=3.0.0&build=&platform=macho10.4&lang=ptBR"
         "&oem=PartnerEdition HTTP/1.0"},
        {"query characters are encoded", L"A&b=c?d#e\u00e4", L"", kMacContext,
         "GET /check.php?product=A%26b%3Dc%3Fd%23e%C3%A4&version=3.0.0&build=&platform=macho10.5.8i"
         "&lang=EN_US HTTP/1.0"},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server(HttpTestServer::Reply(200, "latestversion=3.0.0\n"));
        vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", server.address());
        UpdateInfo info(c.product, L"3.0.0", wxString(), c.oem);
        CheckForUpdate(info, c.context, false);
        EXPECT_EQ(info.result, kUpdateNotNewer);
        ASSERT_EQ(server.requestLines().size(), 1u);
        EXPECT_EQ(server.requestLines()[0], c.expectedRequest);
    }
}

struct AnswerCase {
    const char* name;
    std::string reply;
    int result;
    bool lastCheckWritten;
    const wchar_t* latestVersion;
    const wchar_t* info;
    const wchar_t* page;
    const wchar_t* upgrade;
};

std::string Ok(const std::string& body)
{
    return HttpTestServer::Reply(200, body);
}

TEST_F(UpdateCheckTest, AnswersGiveTheirResultFieldsAndRecord)
{
    const AnswerCase cases[] = {
        {"empty answer", Ok(""), kUpdateNoAnswer, true, L"", L"", L"", L""},
        {"two characters", Ok("ok"), kUpdateShortAnswer, false, L"", L"", L"", L""},
        {"three characters", Ok("abc"), kUpdateShortAnswer, false, L"", L"", L"", L""},
        {"garbage has no version", Ok("<html><body>Welcome</body></html>"), kUpdateNotNewer, true, L"", L"",
         L"", L""},
        {"same version", Ok("latestversion=3.0.0"), kUpdateNotNewer, true, L"3.0.0", L"", L"", L""},
        {"an older version counts as another", Ok("latestversion=2.9.0\n"), kUpdateAvailable, true, L"2.9.0",
         L"", L"", L""},
        {"two info lines", Ok("latestversion=3.1.0\ninfo=First\ninfo=Second\n"), kUpdateAvailable, true,
         L"3.1.0", L"First\nSecond\n", L"", L""},
        {"page keeps its =", Ok("latestversion=3.1.0\npage=a=b\n"), kUpdateAvailable, true, L"3.1.0", L"",
         L"a=b", L""},
        {"CRLF lines", Ok("latestversion=3.1.0\r\nupgrade=Free for 3.x\r\n\r\ninfo=x\r\n"), kUpdateAvailable,
         true, L"3.1.0", L"x\n", L"", L"Free for 3.x"},
        {"line without =", Ok("latestversion\ninfo\nsize=12\n"), kUpdateNotNewer, true, L"", L"\n", L"", L""},
        {"keys are case-sensitive", Ok("LatestVersion=4.0\n"), kUpdateNotNewer, true, L"", L"", L"", L""},
        {"a later line wins", Ok("latestversion=3.1\nlatestversion=3.0.0\n"), kUpdateNotNewer, true, L"3.0.0",
         L"", L"", L""},
        {"a redirect is not the answer",
         HttpTestServer::Reply(302, "latestversion=9.9\n", "Location: http://127.0.0.1:1/\r\n"),
         kUpdateNoAnswer, true, L"", L"", L"", L""},
        {"a server error is not the answer", HttpTestServer::Reply(500, "latestversion=9.9\n"),
         kUpdateNoAnswer, true, L"", L"", L"", L""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        vex_test::PrivateHome home;  // a fresh record for every case
        const UpdateInfo info = Check(c.reply);
        EXPECT_EQ(info.result, c.result);
        EXPECT_EQ(LastCheckWritten(), c.lastCheckWritten);
        EXPECT_EQ(info.latestVersion, c.latestVersion);
        EXPECT_EQ(info.GetInfo(), c.info);
        EXPECT_EQ(info.GetPage(), c.page);
        EXPECT_EQ(info.GetUpgrade(), c.upgrade);
        EXPECT_EQ(vex::ReadUpgradeInfo(), c.upgrade);
    }
}

TEST_F(UpdateCheckTest, OversizedAnswerIsCut)
{
    std::string body = "latestversion=3.1.0\n";
    while (body.size() < kMaxUpdateAnswerBytes)
        body += "info=" + std::string(90, 'x') + "\n";
    body += "page=http://late.example/\n" + std::string(200000, 'y');
    const UpdateInfo info = Check(Ok(body));
    EXPECT_EQ(info.result, kUpdateAvailable);
    EXPECT_TRUE(info.GetPage().empty());
    EXPECT_LE(info.GetInfo().length(), kMaxUpdateAnswerBytes);
}

TEST_F(UpdateCheckTest, OverlongLinesAndUpgradeNotesAreBounded)
{
    const std::string longUpgrade(5000, 'u');
    const UpdateInfo info =
        Check(Ok("latestversion=3.1.0\npage=http://" + std::string(kMaxUpdateAnswerLine, 'p') +
                 "\nupgrade=" + longUpgrade + "\n"));
    EXPECT_EQ(info.result, kUpdateAvailable);
    EXPECT_TRUE(info.GetPage().empty());
    // The upgrade line itself is too long to be read at all.
    EXPECT_TRUE(vex::ReadUpgradeInfo().empty());

    vex_test::PrivateHome fresh;
    const UpdateInfo second = Check(Ok("latestversion=3.1.0\nupgrade=" + std::string(3000, 'u') + "\n"));
    EXPECT_EQ(second.GetUpgrade().length(), 3000u);
    EXPECT_EQ(vex::ReadUpgradeInfo(), wxString(kMaxStoredUpgradeLength, L'u'));
}

TEST_F(UpdateCheckTest, UpgradeNoteIsStoredOnlyWhenItChanged)
{
    Check(Ok("latestversion=3.0.0\nupgrade=Free\n"));
    EXPECT_EQ(vex::ReadUpgradeInfo(), L"Free");
    // An answer without a note keeps the stored one.
    Check(Ok("latestversion=3.0.0\n"));
    EXPECT_EQ(vex::ReadUpgradeInfo(), L"Free");
}

TEST_F(UpdateCheckTest, QuietCheckAsksNothingButRecordsTheTime)
{
    HttpTestServer server(Ok("latestversion=3.1.0\n"));
    vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", server.address());
    UpdateInfo info(L"Grandix 3", L"3.0.0", wxString(), wxString());
    PerformUpdateCheck(info, kMacContext, true);
    EXPECT_EQ(info.result, kUpdateNoAnswer);
    EXPECT_TRUE(server.requestLines().empty());
    EXPECT_TRUE(LastCheckWritten());
}

// A quiet request makes the next whole check a quiet one: no busy window or
// message (this test has no display, where a window could not even be
// made), nothing asked of the service, the time of the check recorded. The
// request holds for that one check only.
TEST_F(UpdateCheckTest, QuietRequestRunsOneCheckWithoutWindowOrFetch)
{
    HttpTestServer server(Ok("latestversion=3.1.0\nupgrade=Free\n"));
    vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", server.address());
    ASSERT_FALSE(LastCheckWritten());
    wizard_test::LogCapture log;

    RequestQuietUpdateCheck();
    RunUpdateCheck(L"Grandix 3", L"3.0.0", wxString(), wxString());

    EXPECT_TRUE(server.requestLines().empty());
    EXPECT_TRUE(LastCheckWritten());
    EXPECT_TRUE(vex::ReadUpgradeInfo().empty());
    EXPECT_TRUE(log.records.empty());
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_FALSE(TakeQuietUpdateCheckRequest());
}

TEST_F(UpdateCheckTest, NoServerGivesNoAnswer)
{
    int closedPort;
    {
        HttpTestServer server(std::nullopt);
        closedPort = server.port();
    }
    vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL",
                                "http://127.0.0.1:" + std::to_string(closedPort) + "/");
    UpdateInfo info(L"Grandix 3", L"3.0.0", wxString(), wxString());
    PerformUpdateCheck(info, kMacContext, false);
    EXPECT_EQ(info.result, kUpdateNoAnswer);
    EXPECT_TRUE(LastCheckWritten());
}

TEST_F(UpdateCheckTest, SilentServerTimesOut)
{
    HttpTestServer server(std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FetchHttpPage(wxString::FromUTF8(server.address() + "check.php"), 100, 1));
    // Far below the toolkit's own default of 10 minutes; generous for slow machines.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(server.requestLines().size(), 1u);
}

// Replies that hold or flood the client. None of them completes within the
// time limit, so the outcome does not depend on how fast the machine is.
const std::string kOkStatus = "HTTP/1.1 200 OK\r\n";
constexpr uint64_t kGigabyte = uint64_t{1} << 30;
// Far more than any bounded client reads before it gives up (its limits
// plus what the sockets buffer), far less than what an unbounded one takes.
constexpr uint64_t kMuchMoreThanBoundedReads = uint64_t{64} << 20;

HttpTestScript Sends(const std::string& head)
{
    HttpTestScript script;
    script.head = head;
    return script;
}

// Then the server keeps sending `trickle`, a byte every little while, for
// longer than any time limit of a test.
HttpTestScript Trickles(const std::string& head, const std::string& trickle)
{
    HttpTestScript script = Sends(head);
    script.trickle = trickle;
    script.trickleBytes = 3000;
    return script;
}

// Then the server keeps the connection open and silent.
HttpTestScript FallsSilent(const std::string& head)
{
    HttpTestScript script = Sends(head);
    script.silentAfterwards = true;
    return script;
}

// Then a gigabyte of `pattern` over and over.
HttpTestScript Floods(const std::string& head, const std::string& pattern)
{
    HttpTestScript script = Sends(head);
    script.stream = pattern;
    script.streamBytes = kGigabyte;
    return script;
}

struct HostileCase {
    const char* name;
    HttpTestScript script;
    // Ends by itself, without waiting for the time limit.
    bool endsAtOnce;
};

const HostileCase kHostileServers[] = {
    {"headers cut before the blank line", Sends(kOkStatus + "Content-Type: text/plain\r\n"), true},
    {"headers with a length cut before the blank line",
     Sends(kOkStatus + "Content-Type: text/plain\r\nContent-Length: 20\r\n"), true},
    {"status line alone", Sends(kOkStatus), true},
    {"cut inside the status line", Sends("HTTP/1.1 20"), true},
    {"body shorter than its length", Sends(kOkStatus + "Content-Length: 100\r\n\r\nlatestversion=3.1.0\n"),
     true},
    {"trickled headers", Trickles(kOkStatus, "X-Slow: yes\r\n"), false},
    {"trickled body", Trickles(kOkStatus + "Content-Length: 100000\r\n\r\n", "latestversion=3.1.0\n"), false},
    {"open and silent", FallsSilent(""), false},
    {"silent after the headers", FallsSilent(kOkStatus + "Content-Length: 20\r\n\r\n"), false},
    {"silent in the middle of the body",
     FallsSilent(kOkStatus + "Content-Length: 100\r\n\r\nlatestversion=3.1.0\n"), false},
    {"one endless header line", Floods(kOkStatus + "X-Endless: ", "a"), true},
    {"endless header lines", Floods(kOkStatus, "X-Many: yes\r\n"), true},
    {"a gigabyte error page", Floods("HTTP/1.1 500 Oops\r\nContent-Length: 1073741824\r\n\r\n", "x"), true},
    {"a gigabyte redirect",
     Floods("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 1073741824\r\n\r\n", "x"),
     true},
};

// Each ends within its time limit, having read little, with nothing. A hang
// (the old client spun for ever on a cut header) fails the bound on the
// elapsed time, which is far above the one-second limit and far below the
// test's own timeout.
TEST_F(UpdateCheckTest, HostileServersEndInTimeWithNothing)
{
    for (const HostileCase& c : kHostileServers) {
        SCOPED_TRACE(c.name);
        HttpTestServer server(c.script);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(
            FetchHttpPage(wxString::FromUTF8(server.address() + "check.php"), kMaxUpdateAnswerBytes, 1));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(server.requestLines().size(), 1u);
        EXPECT_LT(server.sentBytes(), kMuchMoreThanBoundedReads);
    }
}

// The whole check, with its own time limit, tells the user of no
// connection; the cases that would wait for the limit are left to the test
// above.
TEST_F(UpdateCheckTest, HostileServersGiveNoConnection)
{
    for (const HostileCase& c : kHostileServers) {
        if (!c.endsAtOnce)
            continue;
        SCOPED_TRACE(c.name);
        vex_test::PrivateHome home;
        const UpdateInfo info = Check(c.script);
        EXPECT_EQ(info.result, kUpdateNoAnswer);
        EXPECT_TRUE(info.latestVersion.empty());
        EXPECT_TRUE(LastCheckWritten());
    }
}

// A gigabyte of answer is read as far as the answer's limit and no further,
// with or without a stated length, as a shorter oversized answer is.
TEST_F(UpdateCheckTest, GigabyteAnswerIsReadOnlyToItsLimit)
{
    for (const char* length : {"Content-Length: 1073741824\r\n", ""}) {
        SCOPED_TRACE(length);
        HttpTestServer server(Floods(kOkStatus + length + "\r\n", "latestversion=3.1.0\n"));
        const auto answer =
            FetchHttpPage(wxString::FromUTF8(server.address() + "check.php"), kMaxUpdateAnswerBytes);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->size(), kMaxUpdateAnswerBytes);
        EXPECT_EQ(answer->substr(0, 20), "latestversion=3.1.0\n");
        EXPECT_LT(server.sentBytes(), kMuchMoreThanBoundedReads);

        vex_test::PrivateHome home;
        EXPECT_EQ(Check(Floods(kOkStatus + length + "\r\n", "latestversion=3.1.0\n")).result,
                  kUpdateAvailable);
    }
}

TEST_F(UpdateCheckTest, HeadersAreReadUpToTheirLimit)
{
    const std::string filler = "X-Filler: ";
    const auto answerWithHeaders = [&](size_t headerBytes) {
        const std::string head = kOkStatus + "Content-Length: 20\r\n";
        const size_t fill = headerBytes - head.size() - filler.size() - 4;  // two CRLFs
        return head + filler + std::string(fill, 'f') + "\r\n\r\nlatestversion=3.1.0\n";
    };
    {
        HttpTestServer server(answerWithHeaders(kMaxHttpHeaderBytes));
        EXPECT_EQ(FetchHttpPage(wxString::FromUTF8(server.address()), 100), "latestversion=3.1.0\n");
    }
    {
        HttpTestServer server(answerWithHeaders(kMaxHttpHeaderBytes + 1));
        EXPECT_FALSE(FetchHttpPage(wxString::FromUTF8(server.address()), 100));
    }
}

TEST_F(UpdateCheckTest, RedirectsAreNotFollowed)
{
    HttpTestServer target(Ok("latestversion=3.1.0\n"));
    HttpTestServer redirect(HttpTestServer::Reply(302, "", "Location: " + target.address() + "\r\n"));
    EXPECT_FALSE(FetchHttpPage(wxString::FromUTF8(redirect.address()), 100));
    EXPECT_EQ(redirect.requestLines().size(), 1u);
    EXPECT_TRUE(target.requestLines().empty());
}

TEST(HttpFetchTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    for (const wchar_t* address : {L"file:///etc/hostname", L"ftp://127.0.0.1/x", L"dict://127.0.0.1/x",
                                   L"gopher://127.0.0.1/x", L"127.0.0.1/x", L"not an address", L""})
        EXPECT_FALSE(FetchHttpPage(address, 100, 1)) << address;
}

TEST(UpdateServiceAddressTest, EnvironmentOverridesTheBuiltInAddress)
{
    unsetenv("GRANDIX_UPDATE_SERVICE_URL");
    const wxString builtIn = UpdateServiceAddress();
    EXPECT_TRUE(builtIn.StartsWith(L"http://"));
    vex_test::ScopedEnv service("GRANDIX_UPDATE_SERVICE_URL", "http://127.0.0.1:9/");
    EXPECT_EQ(UpdateServiceAddress(), L"http://127.0.0.1:9/");
}

TEST(ChooseDownloadPageTest, OnlyWebAddressesAreOpened)
{
    const struct {
        const wchar_t* page;
        bool kept;
    } cases[] = {
        {L"https://www.example.com/get?x=1", true},
        {L"http://example.com/", true},
        {L"", false},
        {L"a=b", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"http://", false},
        {L"http://example.com/ --new-window", false},
    };
    for (const auto& c : cases) {
        UpdateInfo info(L"Grandix 3", L"3.0.0", wxString(), wxString());
        info.page = c.page;
        EXPECT_EQ(ChooseDownloadPage(info), c.kept ? wxString(c.page) : DownloadsPageAddress()) << c.page;
    }
}

}  // namespace
