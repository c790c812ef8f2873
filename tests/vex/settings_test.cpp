// The settings store: values reach the file at once, reads fall back and
// default as documented, and a broken location is reported, not hidden.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "private_home.h"
#include "support/test_helpers.h"
#include "vex/appidentity.h"
#include "vex/platform/configfiles.h"
#include "vex/settings.h"

namespace {

namespace fs = std::filesystem;

using vex_test::ReadWholeFile;

// scopeName starts empty. Tests assign it to switch to a product scope, which HasProductScope then
// reports.
class TestIdentity : public vex::AppIdentity {
public:
    wxString GetProductName() const override { return L"Testapp"; }
    wxString GetProductScopeName() const override { return scopeName; }
    wxString scopeName;
};

// Five absolute keys in one group, so the table's valid indices are 0 to 4.
const char* const kWizardKeys[] = {
    "/Resize Settings/InputName",       "/Resize Settings/PreferPrint", "/Resize Settings/PrintWidthUnit",
    "/Resize Settings/PrintHeightUnit", "/Resize Settings/OutputDir",
};

// Every test gets its own home and configuration folder, and the
// application scope named "Testapp" through a key table without sub-group.
class SettingsTest : public ::testing::Test {
protected:
    // The identity is installed before the key table is built. TearDown clears the global pointer,
    // so it does not dangle once the fixture is destroyed.
    void SetUp() override
    {
        vex::SetAppIdentity(&identity_);
        table_ = std::make_unique<vex::SettingsKeyTable>(kWizardKeys, 5, wxString(), wxString());
    }

    void TearDown() override { vex::SetAppIdentity(nullptr); }

    fs::path VendorFolder() const { return home_.configFolder() / "Dunmere"; }
    // Each scope's file is named after its scope with " Preferences" added, inside the vendor
    // folder under the configuration folder.
    fs::path ConfigFile(const std::string& name) const { return VendorFolder() / (name + " Preferences"); }

    // Declared first, so HOME and XDG_CONFIG_HOME are redirected before the identity and table
    // exist, and are restored only after they are gone.
    vex_test::PrivateHome home_;
    TestIdentity identity_;
    std::unique_ptr<vex::SettingsKeyTable> table_;
};

// The vendor folder is absent at first, so the write itself creates folder and file. The text is
// already readable on return, with no release or flush, and ä is stored as UTF-8.
TEST_F(SettingsTest, WriteIsOnDiskWhenTheCallReturns)
{
    ASSERT_FALSE(fs::exists(VendorFolder()));
    EXPECT_TRUE(vex::WriteConfigString(vex::kConfigCommon, L"/Some/Key", L"v\u00e4lue"));
    const std::string text = ReadWholeFile(ConfigFile("Common"));
    EXPECT_NE(text.find("[Some]"), std::string::npos) << text;
    EXPECT_NE(text.find("Key=v\xc3\xa4lue"), std::string::npos) << text;

    EXPECT_TRUE(vex::WriteAppInt(L"Count", 42));
    EXPECT_NE(ReadWholeFile(ConfigFile("Testapp")).find("Count=42"), std::string::npos);
}

// An unset, relative or empty XDG_CONFIG_HOME falls back to HOME/.config. The direct setenv calls
// are undone by home_'s saved environment when the test ends.
TEST_F(SettingsTest, UserFolderFallsBackToHomeConfig)
{
    const auto expectFolder = [](const fs::path& expected) {
        EXPECT_EQ(fs::path(vex::platform::UserConfigFolder().utf8_string()), expected);
    };
    unsetenv("XDG_CONFIG_HOME");
    expectFolder(home_.path() / ".config" / "Dunmere");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    expectFolder(home_.path() / ".config" / "Dunmere");
    setenv("XDG_CONFIG_HOME", "", 1);
    expectFolder(home_.path() / ".config" / "Dunmere");

    unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(vex::WriteLanguage(L"DE_DE"));
    EXPECT_TRUE(fs::exists(home_.path() / ".config" / "Dunmere" / "Common Preferences"));
    EXPECT_EQ(vex::platform::SystemConfigFile(L"Common"), L"/etc/xdg/Dunmere/Common Preferences");
}

// The default is used when neither scope holds the key. The application scope's value is used when
// only it holds one, and the common scope's value wins once written.
TEST_F(SettingsTest, ReadLanguageFallsBackFromCommonToApplicationScope)
{
    EXPECT_EQ(vex::ReadLanguage(L"EN_US"), L"EN_US");

    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigApp, vex::kLanguageKey, L"FR_FR"));
    EXPECT_EQ(vex::ReadLanguage(L"EN_US"), L"FR_FR");

    ASSERT_TRUE(vex::WriteLanguage(L"JA_JP"));
    EXPECT_EQ(vex::ReadLanguage(L"EN_US"), L"JA_JP");
}

// A miss returns false. An empty default leaves the caller's string alone, while a non-empty
// default is assigned.
TEST_F(SettingsTest, ReadWithEmptyDefaultLeavesTheCallersValueAlone)
{
    wxString value = L"caller's";
    EXPECT_FALSE(vex::ReadConfigString(vex::kConfigApp, L"Missing", value, wxString()));
    EXPECT_EQ(value, L"caller's");

    EXPECT_FALSE(vex::ReadConfigString(vex::kConfigApp, L"Missing", value, L"fallback"));
    EXPECT_EQ(value, L"fallback");

    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigApp, L"Present", L"stored"));
    EXPECT_TRUE(vex::ReadConfigString(vex::kConfigApp, L"Present", value, L"fallback"));
    EXPECT_EQ(value, L"stored");

    // Reading makes no folder and no file.
    EXPECT_FALSE(fs::exists(ConfigFile("Common")));
}

// The stored -123456789012 round-trips only because long is 64-bit on this platform.
TEST_F(SettingsTest, IntegerReadsLeaveTheValueAloneUnlessANumberIsStored)
{
    long value = 7;
    EXPECT_FALSE(vex::ReadAppInt(L"Number", value));
    EXPECT_EQ(value, 7);

    // The file is the user's to edit: text where a number belongs reads as absent.
    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigApp, L"Number", L"twelve"));
    EXPECT_FALSE(vex::ReadAppInt(L"Number", value));
    EXPECT_EQ(value, 7);

    ASSERT_TRUE(vex::WriteAppInt(L"Number", -123456789012L));
    EXPECT_TRUE(vex::ReadAppInt(L"Number", value));
    EXPECT_EQ(value, -123456789012L);
}

// 30 is returned only when nothing is stored. Stored values are clamped to 0..99, so 250 reads as
// 99 and -4 as 0.
TEST_F(SettingsTest, ReminderFrequencyIsClampedAndDefaultsToThirty)
{
    EXPECT_EQ(vex::ReadUpdateReminderFrequency(), 30);
    const struct {
        long stored;
        long read;
    } cases[] = {{250, 99}, {-4, 0}, {99, 99}, {0, 0}, {45, 45}};
    for (const auto& c : cases) {
        ASSERT_TRUE(vex::WriteAppInt(vex::kReminderFrequencyKey, c.stored));
        EXPECT_EQ(vex::ReadUpdateReminderFrequency(), c.read) << "stored " << c.stored;
    }
}

TEST_F(SettingsTest, ValuesAreNotExpandedFromTheEnvironment)
{
    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigCommon, L"Path", L"$HOME/pictures"));
    wxString value;
    EXPECT_TRUE(vex::ReadConfigString(vex::kConfigCommon, L"Path", value, wxString()));
    // $HOME comes back literally and is not replaced by the private home path.
    EXPECT_EQ(value, L"$HOME/pictures");
}

// The time is stored as decimal text. Bounding it by the time taken before the write, plus 60
// seconds, allows for a slow run.
TEST_F(SettingsTest, LastCheckForUpdateIsA64BitDecimalTime)
{
    const long long before = static_cast<long long>(std::time(nullptr));
    ASSERT_TRUE(vex::WriteLastCheckForUpdate());
    wxString text;
    ASSERT_TRUE(vex::ReadConfigString(vex::kConfigApp, vex::kLastCheckForUpdateKey, text, wxString()));
    long long stored = 0;
    ASSERT_TRUE(text.ToLongLong(&stored)) << text;
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, before + 60);
}

// Without a scope name the value goes to the application's file. Once a scope is set, reads go to
// that scope's file, which is still empty, and the write creates "Family Preferences".
TEST_F(SettingsTest, UpdateInformationUsesTheProductScopeWhenThereIsOne)
{
    ASSERT_TRUE(vex::WriteUpgradeInfo(L"app scope"));
    EXPECT_TRUE(fs::exists(ConfigFile("Testapp")));
    EXPECT_EQ(vex::ReadUpgradeInfo(), L"app scope");

    identity_.scopeName = L"Family";
    EXPECT_TRUE(vex::HasProductScope());
    EXPECT_EQ(vex::ReadUpgradeInfo(), L"");
    ASSERT_TRUE(vex::WriteUpgradeInfo(L"family scope"));
    EXPECT_NE(ReadWholeFile(ConfigFile("Family")).find("UpgradeInfo=family scope"), std::string::npos);
    EXPECT_EQ(vex::ReadUpgradeInfo(), L"family scope");
}

// Indices 5 and 99 are out of range: reads return false and leave flag and text alone, and writes
// return false without creating the vendor folder.
TEST_F(SettingsTest, KeyTableIndexOutOfRangeTouchesNothing)
{
    bool flag = true;
    wxString text = L"unchanged";
    EXPECT_FALSE(table_->ReadBool(5, flag));
    EXPECT_FALSE(table_->ReadString(5, text, L"default"));
    EXPECT_FALSE(table_->WriteString(5, L"x"));
    EXPECT_FALSE(table_->WriteBool(99, true));
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_FALSE(fs::exists(VendorFolder()));
}

// DeleteGroup removes the whole "Resize Settings" group from the application file, while keys in
// other groups such as /Other/Kept remain.
TEST_F(SettingsTest, KeyTableRoundTripsAndDeleteGroupRemovesOnlyThatGroup)
{
    ASSERT_TRUE(table_->WriteString(0, L"photo.jpg"));
    ASSERT_TRUE(table_->WriteBool(1, false));
    ASSERT_TRUE(vex::WriteAppInt(L"/Other/Kept", 1));

    wxString name;
    bool preferPrint = true;
    EXPECT_TRUE(table_->ReadString(0, name, wxString()));
    EXPECT_EQ(name, L"photo.jpg");
    EXPECT_TRUE(table_->ReadBool(1, preferPrint));
    EXPECT_FALSE(preferPrint);

    EXPECT_TRUE(table_->DeleteGroup(L"/Resize Settings/"));
    EXPECT_FALSE(table_->ReadString(0, name, wxString()));
    EXPECT_FALSE(table_->ReadBool(1, preferPrint));
    long kept = 0;
    EXPECT_TRUE(vex::ReadAppInt(L"/Other/Kept", kept));
    const std::string text = ReadWholeFile(ConfigFile("Testapp"));
    EXPECT_EQ(text.find("Resize"), std::string::npos) << text;
    EXPECT_NE(text.find("Kept=1"), std::string::npos) << text;
}

// With scope "Grouped" and sub-group "Sub", relative keys land under [Sub] while the table's
// absolute keys stay outside it. The wxWidgets global configuration pointer must be the same
// before and after.
TEST_F(SettingsTest, SubGroupHoldsRelativeKeysAndTheGlobalConfigurationIsRestored)
{
    wxConfigBase* const before = wxConfigBase::Get(false);
    vex::SettingsKeyTable table(kWizardKeys, 5, L"Grouped", L"Sub");
    ASSERT_TRUE(vex::WriteConfigString(vex::kConfigApp, L"Relative", L"in group"));
    ASSERT_TRUE(table.WriteString(0, L"absolute"));
    EXPECT_EQ(wxConfigBase::Get(false), before);

    const std::string text = ReadWholeFile(ConfigFile("Grouped"));
    EXPECT_NE(text.find("[Sub]\nRelative=in group"), std::string::npos) << text;
    EXPECT_NE(text.find("]\nInputName=absolute"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sub/Resize"), std::string::npos) << text;
    wxString value;
    EXPECT_TRUE(vex::ReadConfigString(vex::kConfigApp, L"Relative", value, wxString()));
    EXPECT_EQ(value, L"in group");
    EXPECT_EQ(wxConfigBase::Get(false), before);
}

// Writes through the object from GetCommonConfig are on disk once ReleaseCommonConfig returns
// true.
TEST_F(SettingsTest, CommonConfigForSeveralAccessesIsWrittenOnRelease)
{
    wxConfigBase* config = vex::GetCommonConfig();
    ASSERT_NE(config, nullptr);
    config->Write(L"/HiddenDialogs/PreviewZoomWarning", 2L);
    config->Write(L"/HiddenDialogs/SaveOptions", 1L);
    EXPECT_TRUE(vex::ReleaseCommonConfig());
    const std::string text = ReadWholeFile(ConfigFile("Common"));
    EXPECT_NE(text.find("PreviewZoomWarning=2"), std::string::npos) << text;
    EXPECT_NE(text.find("SaveOptions=1"), std::string::npos) << text;
}

TEST_F(SettingsTest, WriteToAnUnusableFolderIsReportedAsFailure)
{
    // The configuration folder's place is taken by a plain file.
    std::ofstream(home_.path() / "xdg") << "not a folder";
    // The plain file at the configuration folder's place blocks the folder, so the quiet write
    // returns false.
    EXPECT_FALSE(vex::WriteConfigString(vex::kConfigCommon, L"Key", L"value", /*quiet=*/true));
    // The read also fails, and the caller's value stays untouched.
    wxString value = L"before";
    EXPECT_FALSE(vex::ReadConfigString(vex::kConfigCommon, L"Key", value, wxString()));
    EXPECT_EQ(value, L"before");
}

// No fixture here. Scopes 3 and -1 lie outside the enum and yield no configuration, and an empty
// name makes CreateConfig return null.
TEST(SettingsScopes, UnknownScopeHasNoConfiguration)
{
    EXPECT_EQ(vex::GetConfig(static_cast<vex::ConfigScope>(3), false), nullptr);
    EXPECT_EQ(vex::CreateConfig(wxString()), nullptr);
    long value = 5;
    EXPECT_FALSE(vex::ReadConfigInt(static_cast<vex::ConfigScope>(-1), L"Key", value));
    EXPECT_EQ(value, 5);
}

}  // namespace
