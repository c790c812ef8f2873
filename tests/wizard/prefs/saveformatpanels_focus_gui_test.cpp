// The save-format preference panels in their dialog, driven by clicks: what
// each starts with, and what confirming writes to the settings and to the
// codecs' options.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "../gui_driver.h"
#include "guicontrols/slider.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "vex/private_home.h"
#include "vex/settings.h"
#include "wizard/prefs/saveformatpanels.h"
#include "wizard/prefs/saveprefsdialog.h"

namespace {

using wizard_test::ClickOn;
using wizard_test::SaveScreenshot;
using wizard_test::ShowModalDriven;

// The codecs' built-in options before every test, and private settings.
class SavePrefsTest : public ::testing::Test {
protected:
    // Each test's expectations depend on these values: the TIFF byte order 'b' makes the
    // byte-order box start on choice 1, and a JPEG quality of 100 is what must survive a confirm
    // that changes only the compression.
    void SetUp() override
    {
        SetJpegQuality(100);
        SetPngCompressionLevel(1);
        SetTiffCompression(TiffCompressionNone);
        SetTiffJpegQuality(100);
        SetTiffByteOrder('b');
    }

    // Returns nullopt when ReadConfigString reports failure, which the tests read as "no value
    // written", so a key that was never stored can be told apart from one that was.
    static std::optional<wxString> Stored(const wchar_t* key)
    {
        wxString value;
        if (!vex::ReadConfigString(vex::kConfigCommon, key, value, wxString()))
            return std::nullopt;
        return value;
    }

    // A 10×10 image at 72 dpi whose pixel format is given by number; the tests pass only 20 and
    // 22, never interpreting them further.
    static BasicImageInfo Image(int formatId)
    {
        BasicImageInfo image;
        image.Set(10, 10, vex::PixelFormat(formatId), 72, 72);
        return image;
    }

    // EXPECT_NE records a failure but still returns null, so every caller follows with ASSERT_TRUE
    // to stop before using the panel.
    dmTiffPrefsPanel* TiffPanel(dmSavePrefsDialog& dialog)
    {
        auto* panel = dynamic_cast<dmTiffPrefsPanel*>(dialog.GetPanel());
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    // The radio box's choice as a window of its own, to click on.
    static wxWindow* ByteOrderChoice(dmTiffPrefsPanel* panel, int index)
    {
        // Finds the child window whose label matches the chosen item's string; when no child
        // carries that label, the click goes to the whole box instead.
        const wxString label = panel->GetByteOrderBox()->GetString(static_cast<unsigned>(index));
        for (wxWindow* child : panel->GetByteOrderBox()->GetChildren()) {
            if (child->GetLabel() == label)
                return child;
        }
        return panel->GetByteOrderBox();
    }

    vex_test::PrivateHome home_;
};

// The stored JPEG compression is not shown for the image called argb: button 2 ("zip" in
// TiffCompressionSettingValue) is picked and the JPEG button and quality slider are disabled. For
// the image called rgb, the same setting shows button 3 with the slider enabled, and "TIF" and
// "tif" both give the TIFF panel.
TEST_F(SavePrefsTest, AlphaImageWithJpegCompressionStartsWithZip)
{
    SetTiffCompression(TiffCompressionJpeg);
    const BasicImageInfo argb = Image(22);
    dmSavePrefsDialog dialog(nullptr, wxID_ANY, L"TIF", false, &argb);
    dmTiffPrefsPanel* panel = TiffPanel(dialog);
    ASSERT_TRUE(panel);
    EXPECT_EQ(dialog.GetTitle(), L"TIFF Options");
    EXPECT_TRUE(panel->GetCompressionButton(2)->GetValue());
    EXPECT_FALSE(panel->GetCompressionButton(3)->IsEnabled());
    EXPECT_FALSE(panel->GetQualitySlider()->IsEnabled());
    EXPECT_EQ(panel->GetByteOrderBox()->GetSelection(), 1);

    const BasicImageInfo rgb = Image(20);
    dmSavePrefsDialog rgbDialog(nullptr, wxID_ANY, L"tif", false, &rgb);
    dmTiffPrefsPanel* rgbPanel = TiffPanel(rgbDialog);
    ASSERT_TRUE(rgbPanel);
    EXPECT_TRUE(rgbPanel->GetCompressionButton(3)->GetValue());
    EXPECT_TRUE(rgbPanel->GetQualitySlider()->IsEnabled());
}

// Starts from button 0 ("none", from SetUp). Choosing JPEG enables the slider and choosing LZW
// disables it again, so the JPEG quality must stay unstored at 100.
TEST_F(SavePrefsTest, ChoosingLzwWritesItWithoutTouchingTheJpegQuality)
{
    const BasicImageInfo rgb = Image(20);
    dmSavePrefsDialog dialog(nullptr, wxID_ANY, L"tif", false, &rgb);
    dmTiffPrefsPanel* panel = TiffPanel(dialog);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->GetCompressionButton(0)->GetValue());
    EXPECT_FALSE(panel->GetQualitySlider()->IsEnabled());

    // The clicks run while the dialog is shown modally; each WaitUntil polls until the panel has
    // reacted to the previous click before the next one is made.
    const int answer = ShowModalDriven(dialog, [&] {
        ASSERT_TRUE(ClickOn(panel->GetCompressionButton(3)));
        EXPECT_TRUE(wizard_test::WaitUntil([&] { return panel->GetQualitySlider()->IsEnabled(); }));
        ASSERT_TRUE(ClickOn(panel->GetCompressionButton(1)));
        EXPECT_TRUE(wizard_test::WaitUntil([&] { return !panel->GetQualitySlider()->IsEnabled(); }));
        SaveScreenshot("tiff-options");
        ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_OK)));
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(GetTiffCompression(), TiffCompressionLzw);
    EXPECT_EQ(Stored(kTiffCompressionKey), wxString(L"lzw"));
    EXPECT_FALSE(Stored(kTiffJpegQualityKey));
    EXPECT_EQ(GetTiffJpegQuality(), 100);
    // The byte order was kept: nothing written.
    EXPECT_FALSE(Stored(kTiffByteOrderKey));
    EXPECT_EQ(GetTiffByteOrder(), 'b');
}

// With true as the fourth argument the dialog has no check box. Moving the byte order from choice
// 1 to 0 stores "LE" and sets the option to 'l'. The compression is still stored as "none" even
// though it was not changed here.
TEST_F(SavePrefsTest, ByteOrderIsWrittenOnlyWhenChanged)
{
    dmSavePrefsDialog dialog(nullptr, wxID_ANY, L"tif", true, nullptr);
    dmTiffPrefsPanel* panel = TiffPanel(dialog);
    ASSERT_TRUE(panel);
    EXPECT_EQ(dialog.GetCheckBox(), nullptr);
    const int answer = ShowModalDriven(dialog, [&] {
        ASSERT_TRUE(ClickOn(ByteOrderChoice(panel, 0)));
        EXPECT_TRUE(wizard_test::WaitUntil([&] { return panel->GetByteOrderBox()->GetSelection() == 0; }));
        ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_OK)));
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Stored(kTiffByteOrderKey), wxString(L"LE"));
    EXPECT_EQ(GetTiffByteOrder(), 'l');
    EXPECT_EQ(Stored(kTiffCompressionKey), wxString(L"none"));
    EXPECT_EQ(GetTiffCompression(), TiffCompressionNone);
}

// The Zip click changes only the panel; cancelling leaves the key absent and the option at None.
TEST_F(SavePrefsTest, CancelWritesNothing)
{
    dmSavePrefsDialog dialog(nullptr, wxID_ANY, L"tif", false, nullptr);
    dmTiffPrefsPanel* panel = TiffPanel(dialog);
    ASSERT_TRUE(panel);
    const int answer = ShowModalDriven(dialog, [&] {
        ASSERT_TRUE(ClickOn(panel->GetCompressionButton(2)));
        ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_CANCEL)));
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_FALSE(Stored(kTiffCompressionKey));
    EXPECT_EQ(GetTiffCompression(), TiffCompressionNone);
}

// For JPEG and PNG, confirming a dialog that was not touched stores nothing. The slider, found by
// its window name "slider", starts at the SetUp value (100 or 1). Setting it and calling
// TransferDataFromWindow directly stores the value as decimal text, for example "80", and updates
// the codec option.
TEST_F(SavePrefsTest, SliderPanelsWriteChangedValuesOnly)
{
    const struct {
        const wchar_t* extension;
        const wchar_t* title;
        const wchar_t* key;
        int newValue;
        int (*option)();
    } cases[] = {
        {L"jpg", L"JPEG Options", kJpegQualityKey, 80, GetJpegQuality},
        {L"PNG", L"PNG Options", kPngCompressionKey, 6, GetPngCompressionLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const int before = c.option();
        {
            dmSavePrefsDialog unchanged(nullptr, wxID_ANY, c.extension, true, nullptr);
            EXPECT_EQ(unchanged.GetTitle(), c.title);
            unchanged.TransferDataFromWindow();
            EXPECT_FALSE(Stored(c.key));
            EXPECT_EQ(c.option(), before);
        }
        dmSavePrefsDialog dialog(nullptr, wxID_ANY, c.extension, true, nullptr);
        auto* slider = dynamic_cast<wxSlider*>(dialog.FindWindow(L"slider"));
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->GetValue(), before);
        slider->SetValue(c.newValue);
        dialog.TransferDataFromWindow();
        EXPECT_EQ(Stored(c.key), wxString::Format(L"%d", c.newValue));
        EXPECT_EQ(c.option(), c.newValue);
    }
}

// The PNG dialog built with false has a check box that starts ticked, and transferring it
// untouched writes nothing. One click unticks it, so confirming stores "0" and
// GetSaveOptionsShiftOnly returns 0.
TEST_F(SavePrefsTest, ShiftOnlyBoxIsStoredWhenChanged)
{
    dmSavePrefsDialog dialog(nullptr, wxID_ANY, L"png", false, nullptr);
    wxCheckBox* box = dialog.GetCheckBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->GetValue());
    dialog.TransferDataFromWindow();
    EXPECT_FALSE(Stored(kSaveOptionsHiddenKey));

    const int answer = ShowModalDriven(dialog, [&] {
        SaveScreenshot("png-options");
        ASSERT_TRUE(ClickOn(box));
        ASSERT_TRUE(ClickOn(dialog.FindWindow(wxID_OK)));
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Stored(kSaveOptionsHiddenKey), wxString(L"0"));
    EXPECT_EQ(GetSaveOptionsShiftOnly(), 0);
}

TEST_F(SavePrefsTest, OtherExtensionsGiveNoPanel)
{
    // Only the exact extensions "jpg", "png" and "tif" (in any case) get a panel: "jpeg", "tiff"
    // and the empty string do not. Confirming still succeeds without one.
    for (const wchar_t* extension : {L"bmp", L"jpeg", L"tiff", L"", L"gif"}) {
        dmSavePrefsDialog dialog(nullptr, wxID_ANY, extension, false, nullptr);
        EXPECT_EQ(dialog.GetPanel(), nullptr) << extension;
        EXPECT_TRUE(dialog.TransferDataFromWindow());
    }
}

// These indices are the compression button indices used above: button 1 writes "lzw" and button 2
// writes "zip".
TEST(TiffCompressionSettingTest, NamesAreStoredInLowerCase)
{
    EXPECT_EQ(TiffCompressionSettingValue(0), L"none");
    EXPECT_EQ(TiffCompressionSettingValue(1), L"lzw");
    EXPECT_EQ(TiffCompressionSettingValue(2), L"zip");
    EXPECT_EQ(TiffCompressionSettingValue(3), L"jpeg");
}

}  // namespace
