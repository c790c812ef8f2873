// The wizard's remembered choices in the "/Resize Settings/" group: what a
// pixel run and a print run store, how stored units read back, and that a
// save replaces the whole group.
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <memory>

#include "../../vex/private_home.h"
#include "common/document/filterdoc.h"
#include "vex/appidentity.h"
#include "vex/platform/configfiles.h"
#include "vex/settings.h"
#include "wizard/app/grandixidentity.h"
#include "wizard/pages/resizesettings.h"

namespace {

class ResizeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared again in TearDown, because identity_ is destroyed with the fixture and a later
        // test must not reach it through the pointer set here.
        vex::SetAppIdentity(&identity_);
        keys_ = CreateResizeSettingsKeys();
    }
    void TearDown() override { vex::SetAppIdentity(nullptr); }

    // The stored value of a key of the group; nullopt when it is absent.
    std::optional<wxString> Stored(const wchar_t* key) const
    {
        // Reads the config file directly, apart from keys_, so each check sees only what a save
        // left in the file under this application name.
        wxFileConfig config(wxString(), wxString(), vex::platform::UserConfigFile(kGrandixApplicationName),
                            wxString(), wxCONFIG_USE_LOCAL_FILE);
        wxString value;
        // Read returns false for a missing key, which becomes nullopt; an empty stored string
        // still comes back as a value, as InputName does in NoSizeStoresNeitherPurposeNorUnits.
        if (!config.Read(wxString(L"/Resize Settings/") + key, &value))
            return std::nullopt;
        return value;
    }

    // An ASSERT in a void helper ends only this helper, not the calling test, so a loop that calls
    // Write goes on to its checks after a failed write.
    void Write(int index, const wchar_t* value) { ASSERT_TRUE(keys_->WriteString(index, value)); }

    vex_test::PrivateHome home_;
    GrandixIdentity identity_;
    std::unique_ptr<vex::SettingsKeyTable> keys_;
};

// A pixel width stores PreferPrint as 0 and leaves out both unit keys. OutputDir keeps only the
// folder of the output path, so the loaded path has that folder and an empty file name.
TEST_F(ResizeSettingsTest, APixelRunStoresScreenAndNoUnits)
{
    ResampleJobMain doc;
    doc.SetFilename(L"/pictures/in.png", false);
    doc.SetWidth(640, vex::kUnitPixels);
    doc.SetOutputPath(wxFileName(L"/results/in-Resized.png"));
    SaveResizeSettings(*keys_, doc);

    EXPECT_EQ(Stored(L"InputName"), L"/pictures/in.png");
    EXPECT_EQ(Stored(L"PreferPrint"), L"0");
    EXPECT_EQ(Stored(L"PrintWidthUnit"), std::nullopt);
    EXPECT_EQ(Stored(L"PrintHeightUnit"), std::nullopt);
    EXPECT_EQ(Stored(L"OutputDir"), L"/results");

    ResampleJobMain next;
    // LoadResizeSettings returns the stored purpose: false after PreferPrint 0, true after 1, and
    // true when nothing is stored.
    EXPECT_FALSE(LoadResizeSettings(*keys_, next));
    EXPECT_EQ(next.GetFilename(), L"/pictures/in.png");
    EXPECT_FALSE(next.IsLoaded()) << "the image is not opened";
    EXPECT_EQ(next.GetOutputPath().GetPath(), L"/results");
    EXPECT_EQ(next.GetOutputPath().GetFullName(), L"");
}

TEST_F(ResizeSettingsTest, APrintRunStoresPrintAndItsUnits)
{
    FilterDoc doc;
    // Only the width is a print length; the height gets a unit without a length, and both units
    // are still stored.
    doc.SetPrintWidth(210, vex::kUnitMm);
    doc.SetPrintHeightUnit(vex::kUnitInch);
    SaveResizeSettings(*keys_, doc);
    EXPECT_EQ(Stored(L"PreferPrint"), L"1");
    EXPECT_EQ(Stored(L"PrintWidthUnit"), L"mm");
    EXPECT_EQ(Stored(L"PrintHeightUnit"), L"inch");

    ResampleJobMain next;
    EXPECT_TRUE(LoadResizeSettings(*keys_, next));
    EXPECT_EQ(next.GetPrintWidthUnit(), vex::kUnitMm);
    EXPECT_EQ(next.GetPrintHeightUnit(), vex::kUnitInch);
}

TEST_F(ResizeSettingsTest, NoSizeStoresNeitherPurposeNorUnits)
{
    FilterDoc doc;
    // With a unit but no length, PreferPrint and the unit keys stay absent, while InputName is
    // written even though it is empty.
    doc.SetPrintUnit(vex::kUnitCm);  // units alone are no size
    SaveResizeSettings(*keys_, doc);
    EXPECT_EQ(Stored(L"PreferPrint"), std::nullopt);
    EXPECT_EQ(Stored(L"PrintWidthUnit"), std::nullopt);
    EXPECT_EQ(Stored(L"InputName"), L"");

    ResampleJobMain next;
    EXPECT_TRUE(LoadResizeSettings(*keys_, next)) << "print is the default purpose";
}

// Each text is written to both unit keys and read into a fresh document. Pixel and resolution
// names, like unknown words, come back as inch, the same as "inch" itself.
TEST_F(ResizeSettingsTest, StoredUnitsThatAreNoPrintLengthReadAsInch)
{
    const struct {
        const wchar_t* stored;
        vex::MeasureUnit unit;
    } cases[] = {
        {L"mm", vex::kUnitMm},        {L"cm", vex::kUnitCm},          {L"pica", vex::kUnitPica},
        {L"point", vex::kUnitPoint},  {L"%", vex::kUnitPrintPercent}, {L"inch", vex::kUnitInch},
        {L"furlong", vex::kUnitInch}, {L"pixel", vex::kUnitInch},     {L"dpi", vex::kUnitInch},
    };
    for (const auto& c : cases) {
        Write(kKeyPrintWidthUnit, c.stored);
        Write(kKeyPrintHeightUnit, c.stored);
        ResampleJobMain doc;
        LoadResizeSettings(*keys_, doc);
        EXPECT_EQ(doc.GetPrintWidthUnit(), c.unit) << wxString(c.stored);
        EXPECT_EQ(doc.GetPrintHeightUnit(), c.unit) << wxString(c.stored);
    }
}

// The keys written first, PreferPrint true among them, do not outlive a pixel save: PreferPrint
// becomes 0 and both unit keys are gone.
TEST_F(ResizeSettingsTest, ASaveReplacesTheWholeGroup)
{
    Write(kKeyPrintWidthUnit, L"mm");
    Write(kKeyPrintHeightUnit, L"cm");
    ASSERT_TRUE(keys_->WriteBool(kKeyPreferPrint, true));
    FilterDoc doc;
    doc.SetHeight(480, vex::kUnitPixels);
    SaveResizeSettings(*keys_, doc);
    EXPECT_EQ(Stored(L"PreferPrint"), L"0");
    EXPECT_EQ(Stored(L"PrintWidthUnit"), std::nullopt);
    EXPECT_EQ(Stored(L"PrintHeightUnit"), std::nullopt);
}

// In a fresh home, loading returns the default print purpose and sets no file name, print unit or
// output path.
TEST_F(ResizeSettingsTest, NothingStoredLeavesTheDocumentAlone)
{
    ResampleJobMain doc;
    EXPECT_TRUE(LoadResizeSettings(*keys_, doc));
    EXPECT_EQ(doc.GetFilename(), L"");
    EXPECT_FALSE(doc.HasPrintWidthUnit());
    EXPECT_FALSE(doc.GetOutputPath().IsOk());
    EXPECT_FALSE(std::filesystem::exists(home_.configFolder())) << "reading writes nothing";
}

}  // namespace
