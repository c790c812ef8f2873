// The application's small pure pieces: version and platform texts, the
// distribution code, and the run-function event and busy levels of the
// application base.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/test_helpers.h"
#include "wizard/app/appversion.h"
#include "wizard/app/distributioncode.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/platformstring.h"

#include <wx/platinfo.h>

namespace {

// GetDisplayVersion takes its argument by reference and rewrites it, so each case checks the
// returned text and the variable afterwards. Only a trailing zero component is cut, once per call:
// "3.0.0" becomes "3.0", and "3.10" stays as it is because its last component is "10". An empty
// version comes back as "3.0".
TEST(DisplayVersion, CutsOneTrailingZero)
{
    const struct {
        const wchar_t* version;
        const wchar_t* shown;
    } cases[] = {
        {L"3.0.0", L"3.0"}, {L"3.0", L"3"}, {L"3.1", L"3.1"}, {L"3.10", L"3.10"}, {L"", L"3.0"},
    };
    for (const auto& c : cases) {
        wxString version = c.version;
        EXPECT_EQ(GetDisplayVersion(version), c.shown) << wxString(c.version);
        EXPECT_EQ(version, c.shown) << "changed in place";
    }
}

// Only the two Mac system ids turn the version word into text, reading its hex digits as decimal
// parts: 0x1058 gives "10.5.8" and 0x1100 gives "11.0.0". Linux and Windows get the fixed text
// whatever version they pass.
TEST(PlatformString, MacVersionWordsAndOtherSystems)
{
    const struct {
        int osId;
        int version;
        const wchar_t* text;
    } cases[] = {
        {wxOS_MAC_OSX_DARWIN, 0x1058, L"macho10.5.8i"}, {wxOS_MAC_OS, 0x1049, L"macho10.4.9i"},
        {wxOS_MAC_OSX_DARWIN, 0x1100, L"macho11.0.0i"}, {wxOS_UNIX_LINUX, 0x1058, L"machoXYZ0.0"},
        {wxOS_WINDOWS_NT, 0x0601, L"machoXYZ0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPlatformString(c.osId, c.version), c.text) << c.version;
    // This system is no Mac: nothing of its version is sent.
    EXPECT_EQ(GetPlatformString(), L"machoXYZ0.0");
}

// Writes marker files into a temporary directory that belongs to one test.
class DistributionCodeTest : public ::testing::Test {
protected:
    // Every call writes to the same file name, so it replaces the earlier content and returns the
    // same path each time. TheMarkerIsReadOnce relies on this to change the file behind a path it
    // already holds.
    wxString MarkerWith(const std::string& bytes)
    {
        const std::string path = dir_.file("Oem");
        std::ofstream(path, std::ios::binary) << bytes;
        return wxString::FromUTF8(path);
    }

    testing_support::TempDir dir_;
};

// Only the file's final byte decides: "xxD" gives 'D' but "Dx" gives 'B'. A missing file, an empty
// file and a lowercase "d" all fall back to 'B'.
TEST_F(DistributionCodeTest, OnlyALastByteDMarksAnOemCopy)
{
    const struct {
        const char* bytes;  // null: no file
        char code;
    } cases[] = {
        {nullptr, 'B'}, {"", 'B'}, {"D", 'D'}, {"xxD", 'D'}, {"X", 'B'}, {"Dx", 'B'}, {"d", 'B'},
    };
    for (const auto& c : cases) {
        const wxString path = c.bytes ? MarkerWith(c.bytes) : wxString::FromUTF8(dir_.file("missing"));
        EXPECT_EQ(ReadDistributionCode(L"Grandix 3", path), c.code) << (c.bytes ? c.bytes : "(no file)");
    }
}

// The marker is consulted only for the exact full application name; a shorter form of that name
// gives 'B' even with a 'D' file.
TEST_F(DistributionCodeTest, OtherApplicationsNeverReadTheMarker)
{
    EXPECT_EQ(ReadDistributionCode(L"Grandix", MarkerWith("D")), 'B');
    EXPECT_EQ(ReadDistributionCode(L"Other", MarkerWith("D")), 'B');
}

// The cache keeps its first answer: rewriting the file to "B" does not change a 'D' that was
// already read.
TEST_F(DistributionCodeTest, TheMarkerIsReadOnce)
{
    DistributionCodeCache cache;
    const wxString path = MarkerWith("D");
    EXPECT_EQ(cache.Get(L"Grandix 3", path), 'D');
    MarkerWith("B");
    EXPECT_EQ(cache.Get(L"Grandix 3", path), 'D');

    // A cache first asked under another name stays at 'B' even when it is later asked under the
    // right name with a 'D' file.
    DistributionCodeCache wrongName;
    EXPECT_EQ(wrongName.Get(L"Another", path), 'B');
    MarkerWith("D");
    EXPECT_EQ(wrongName.Get(L"Grandix 3", path), 'B') << "the first call decides";
}

// The path goes up from the program's folder "bin" to its parent and then down into
// "Resources/Oem".
TEST(OemFilePath, ResourcesBesideTheProgramsFolder)
{
    const wxFileName oem = GetOemFilePathFor(wxFileName(L"/opt/grandix/bin/grandix"));
    EXPECT_EQ(oem.GetFullPath(), L"/opt/grandix/Resources/Oem");
}

// An application of ours made for the test. The toolkit keeps one
// application object per process; the test's own comes back afterwards.
class TestApp : public dmApp {
public:
    // Returns true without doing any work, so building the application needs no real start-up.
    bool InitApplication() override { return true; }
    int GetProductId() const override { return 7; }
};

// Each test puts a fresh TestApp in place as the toolkit's instance. TearDown destroys that app
// before it restores the saved instance.
class ApplicationBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = wxApp::GetInstance();
        app_ = std::make_unique<TestApp>();
        wxApp::SetInstance(app_.get());
    }
    void TearDown() override
    {
        app_.reset();
        wxApp::SetInstance(saved_);
    }

    wxAppConsole* saved_ = nullptr;
    std::unique_ptr<TestApp> app_;
};

// The result is read through the static GetRunFuncResult after ProcessEvent. A function that
// throws leaves false and does not escape ProcessEvent. calls ends at 2 because only the first two
// functions touch their argument.
TEST_F(ApplicationBaseTest, RunFunctionResultIsFalseWhenTheFunctionThrows)
{
    int calls = 0;
    auto run = [&](dmRunFuncEvent::Function function) {
        dmRunFuncEvent event(function, &calls);
        app_->ProcessEvent(event);
        return dmApp::GetRunFuncResult();
    };
    EXPECT_TRUE(run([](void* count) { return ++*static_cast<int*>(count) > 0; }));
    EXPECT_FALSE(run([](void* count) -> bool {
        ++*static_cast<int*>(count);
        throw std::runtime_error("failed");
    }));
    EXPECT_TRUE(run([](void*) { return true; }));
    EXPECT_FALSE(run([](void*) { return false; }));
    EXPECT_EQ(calls, 2);

    // Clone must carry the argument pointer over unchanged.
    const std::unique_ptr<wxEvent> copy(dmRunFuncEvent([](void*) { return true; }, &calls).Clone());
    EXPECT_EQ(static_cast<dmRunFuncEvent*>(copy.get())->GetArgument(), &calls);
}

// One OnBusyChange(true) raises the level to 1. While the level is raised, command events are
// ignored and size events still pass.
TEST_F(ApplicationBaseTest, BusyApplicationSwallowsCommandEventsOnly)
{
    wxCommandEvent click(wxEVT_BUTTON);
    wxSizeEvent resize;
    EXPECT_EQ(app_->FilterEvent(click), wxApp::Event_Skip);

    app_->OnBusyChange(true);
    EXPECT_EQ(app_->GetBusyLevel(), 1);
    EXPECT_EQ(app_->FilterEvent(click), wxApp::Event_Ignore);
    EXPECT_EQ(app_->FilterEvent(resize), wxApp::Event_Skip);
    app_->OnBusyChange(false);
    // A second OnBusyChange(false) leaves the level at 0 and does not push it below zero.
    app_->OnBusyChange(false);  // nothing pending any more
    EXPECT_EQ(app_->GetBusyLevel(), 0);
    EXPECT_EQ(app_->FilterEvent(click), wxApp::Event_Skip);
}

// Vendor and application name are joined by one space. GetRunningApp returns the instance that
// SetUp installed.
TEST_F(ApplicationBaseTest, VendorAndProductName)
{
    app_->SetVendorName(L"Dunmere");
    app_->SetAppName(L"Grandix 3");
    EXPECT_EQ(app_->GetVendorAndProductName(), L"Dunmere Grandix 3");
    EXPECT_EQ(GetRunningApp(), app_.get());
}

}  // namespace
