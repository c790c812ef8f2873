#pragma once
// Preference panels for the options of the formats the program writes: the
// JPEG quality, the PNG compression level, and the TIFF compression, its JPEG
// quality and byte order. Saving a panel updates the codec's option and, when
// the value changed, the setting in the Common scope shared with the maker's
// other applications.
#include <array>

#include "wizard/prefs/prefspanel.h"

class BasicImageInfo;
class dmSlider;
class wxRadioBox;
class wxRadioButton;

// Settings keys (Common scope).
inline constexpr const wchar_t* kJpegQualityKey = L"/Image Formats/JPEG/Quality";
inline constexpr const wchar_t* kPngCompressionKey = L"/Image Formats/PNG/Compression";
inline constexpr const wchar_t* kTiffCompressionKey = L"/Image Formats/TIFF/Compression";
inline constexpr const wchar_t* kTiffJpegQualityKey = L"/Image Formats/TIFF/JpegQuality";
inline constexpr const wchar_t* kTiffByteOrderKey = L"/Image Formats/TIFF/ByteOrder";

// The compression choices in the order of their index: 0 none, 1 LZW,
// 2 ZIP (Deflate), 3 JPEG.
inline constexpr std::array<const char*, 4> TiffCompressionNames = {"None", "LZW", "ZIP", "JPEG"};

// The text stored under kTiffCompressionKey for a choice: its name in lower
// case ("none", "lzw", "zip", "jpeg"), as the maker's other applications
// write it.
wxString TiffCompressionSettingValue(int index);

// A panel of one slider that sets one whole-number codec option.
class dmSliderPrefsPanel : public dmPrefsPanel {
public:
    void SaveValues() override;
    dmSlider* GetSlider() const { return slider_; }

protected:
    struct IntOption {
        int (*get)();
        void (*set)(int);
        const wchar_t* key;
    };
    dmSliderPrefsPanel(wxWindow* parent, IntOption option) : dmPrefsPanel(parent), option_(option) {}

    // Makes the slider the panel's only control.
    void CreateControlsWith(dmSlider* slider);

private:
    IntOption option_;
    dmSlider* slider_ = nullptr;
};

class dmPngPrefsPanel : public dmSliderPrefsPanel {
public:
    explicit dmPngPrefsPanel(wxWindow* parent);

protected:
    void CreateControls() override;
};

class dmJpegPrefsPanel : public dmSliderPrefsPanel {
public:
    explicit dmJpegPrefsPanel(wxWindow* parent);

protected:
    void CreateControls() override;
};

class dmTiffPrefsPanel : public dmPrefsPanel {
public:
    // `image` describes the image to be written; without one every
    // compression is offered.
    dmTiffPrefsPanel(wxWindow* parent, const BasicImageInfo* image);
    void SaveValues() override;

    // Checks choice `index` and enables the quality slider only for JPEG.
    void SelectCompression(int index);

    wxRadioButton* GetCompressionButton(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    dmSlider* GetQualitySlider() const { return quality_; }
    wxRadioBox* GetByteOrderBox() const { return byteOrder_; }

protected:
    void CreateControls() override;

private:
    void OnCompressionChoice(wxCommandEvent& event);
    int CheckedCompression() const;

    const BasicImageInfo* image_;
    std::array<wxRadioButton*, 4> buttons_{};
    dmSlider* quality_ = nullptr;
    wxRadioBox* byteOrder_ = nullptr;
};

dmPrefsPanel* CreatePngPrefsPanel(wxWindow* parent);
dmPrefsPanel* CreateJpegPrefsPanel(wxWindow* parent);
dmPrefsPanel* CreateTiffPrefsPanel(wxWindow* parent, const BasicImageInfo* image);
