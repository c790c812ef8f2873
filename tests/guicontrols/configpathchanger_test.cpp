// Where a key of a settings group lives, and that the configuration's
// current folder comes back afterwards.
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "../vex/case_names.h"
#include "guicontrols/configpathchanger.h"

namespace {

// One test case: the key and base path given to the code, and the folder and entry it is expected
// to produce with the group HiddenDialogs.
struct KeyCase {
    const char* name;
    const wchar_t* key;
    const wchar_t* basePath;
    const wchar_t* folder;
    const wchar_t* entry;
};

// Relative keys land under the base path and the group, while a key starting with "/" keeps its
// own folder, whatever the base path.
const KeyCase kKeyCases[] = {
    {"plain key in the group", L"PreviewZoomWarning", L"", L"/HiddenDialogs/", L"PreviewZoomWarning"},
    {"key with a folder of its own", L"Save/Options", L"", L"/HiddenDialogs/Save", L"Options"},
    {"absolute key", L"/Other/Place/Key", L"", L"/Other/Place", L"Key"},
    {"absolute key in the root", L"/Key", L"", L"/", L"Key"},
    {"below a base path", L"Key", L"/Products/Grandix", L"/Products/Grandix/HiddenDialogs/", L"Key"},
    {"base path ending in a slash", L"Key", L"/Base/", L"/Base/HiddenDialogs/", L"Key"},
    {"absolute key ignores the base path", L"/Abs/Key", L"/Base", L"/Abs", L"Key"},
};

class ConfigPathChangerTest : public ::testing::TestWithParam<KeyCase> {
protected:
    // SetBasePath is set per case through a free function, so it is reset here to keep it from
    // reaching the next case.
    void TearDown() override { SetBasePath(wxString()); }
    // A configuration without files: nothing reaches the disk.
    wxFileConfig config_{L"", L"", L"", L"", 0};
};

TEST_P(ConfigPathChangerTest, EntersTheKeysFolderAndComesBack)
{
    const KeyCase& c = GetParam();
    SetBasePath(c.basePath);
    // A current path unrelated to every case, so restoring it proves the changer put it back.
    config_.SetPath(L"/Somewhere/Else");
    {
        ConfigPathChanger changer(c.key, L"HiddenDialogs", config_);
        EXPECT_EQ(changer.GetFolder(), c.folder);
        EXPECT_EQ(changer.GetEntry(), c.entry);
        // Written while the changer is alive, so the value lands in the changer's folder.
        config_.Write(changer.GetEntry(), 4L);
    }
    EXPECT_EQ(config_.GetPath(), L"/Somewhere/Else");

    // The value sits under the full path.
    wxString full = c.folder;
    // Plain keys expect a folder ending in "/" and the others do not: "/HiddenDialogs/Save" gets a
    // slash added before "Options".
    if (!full.EndsWith(L"/"))
        full += L"/";
    // Default 0, so a value written anywhere else fails the check instead of matching.
    EXPECT_EQ(config_.ReadLong(full + c.entry, 0), 4);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConfigPathChangerTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.name); });

// An empty key leaves the current path as it is, both while the changer exists and after it is
// gone.
TEST(ConfigPathChanger, EmptyKeyChangesNothing)
{
    wxFileConfig config(L"", L"", L"", L"", 0);
    config.SetPath(L"/Here");
    {
        ConfigPathChanger changer(wxString(), L"HiddenDialogs", config);
        EXPECT_EQ(config.GetPath(), L"/Here");
    }
    EXPECT_EQ(config.GetPath(), L"/Here");
}

}  // namespace
