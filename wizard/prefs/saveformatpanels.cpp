/*
 * Builds the JPEG, PNG and TIFF option panels and writes their values back. The two slider panels
 * share dmSliderPrefsPanel, which carries the getter, setter and settings key of one whole-number
 * option; the TIFF panel holds four radio buttons, a quality slider enabled only for JPEG, and a
 * byte-order box. Each constructor calls Build, which runs the subclass's CreateControls, so the
 * controls exist before SaveValues reads them. Saving updates the codec option and writes the
 * Common setting.
 */
#include "wizard/prefs/saveformatpanels.h"

#include <algorithm>

#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "guicontrols/slider.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "vex/settings.h"
#include "vex/translate.h"

namespace {

using vex::TranslateWx;

// Index of the JPEG choice in TiffCompressionNames and buttons_, and also the highest valid
// compression index.
constexpr int kJpegChoice = 3;

// Writes an int option and its setting when the panel's value differs.
void SaveIntOption(int value, int (*get)(), void (*set)(int), const wchar_t* key)
{
    // An unchanged value writes nothing, so saving a panel that was left alone leaves its stored
    // setting as it was.
    if (value == get())
        return;
    vex::WriteCommonInt(key, value);
    set(value);
}

}  // namespace

wxString TiffCompressionSettingValue(int index)
{
    // at() throws std::out_of_range for an index outside 0..3; e.g. 2 gives "ZIP", stored as
    // "zip".
    return wxString::FromUTF8(TiffCompressionNames.at(static_cast<size_t>(index))).Lower();
}

void dmSliderPrefsPanel::CreateControlsWith(dmSlider* slider)
{
    // SaveValues later reads slider_, so this must have run before the panel is saved.
    slider_ = slider;
    contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(slider_, wxSizerFlags().Expand());
}

void dmSliderPrefsPanel::SaveValues()
{
    // The option triple the subclass constructor passed decides which codec option and which key
    // are written.
    SaveIntOption(slider_->GetValue(), option_.get, option_.set, option_.key);
}

dmPngPrefsPanel::dmPngPrefsPanel(wxWindow* parent)
    : dmSliderPrefsPanel(parent, {GetPngCompressionLevel, SetPngCompressionLevel, kPngCompressionKey})
{
    // Build is called here, not in the base constructor, because only once this constructor runs
    // does the virtual CreateControls reach this class's override.
    Build();
}

void dmPngPrefsPanel::CreateControls()
{
    // The slider starts at the codec's current level.
    CreateControlsWith(CreateCompressionSlider(this, GetPngCompressionLevel()));
}

dmJpegPrefsPanel::dmJpegPrefsPanel(wxWindow* parent)
    : dmSliderPrefsPanel(parent, {GetJpegQuality, SetJpegQuality, kJpegQualityKey})
{
    Build();
}

void dmJpegPrefsPanel::CreateControls()
{
    CreateControlsWith(CreateQualitySlider(this, GetJpegQuality(), true));
}

dmTiffPrefsPanel::dmTiffPrefsPanel(wxWindow* parent, const BasicImageInfo* image)
    : dmPrefsPanel(parent), image_(image)
{
    Build();
}

void dmTiffPrefsPanel::CreateControls()
{
    contentSizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(this, wxID_ANY, TranslateWx("Compression"), wxDefaultPosition, wxDefaultSize,
                                0, L"groupBox");
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);

    // One radio group: the toolkit then keeps exactly one choice checked.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Only the first name is translated; the other names are kept as they are.
        const wxString label =
            i == 0 ? TranslateWx(TiffCompressionNames[i]) : wxString::FromUTF8(TiffCompressionNames[i]);
        buttons_[i] = new wxRadioButton(box, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, L"radioButton");
        buttons_[i]->Bind(wxEVT_RADIOBUTTON, &dmTiffPrefsPanel::OnCompressionChoice, this);
        boxSizer->Add(buttons_[i], wxSizerFlags().Border(wxALL));
    }
    // Without an image every choice is offered; with one, the encoder decides whether JPEG
    // compression suits the image's format.
    const bool jpegAllowed = !image_ || TifEncoder::SupportsJpegCompression(image_->GetFormat());
    buttons_[kJpegChoice]->Enable(jpegAllowed);

    quality_ = CreateQualitySlider(box, GetTiffJpegQuality(), false);
    boxSizer->Add(quality_);
    contentSizer->Add(boxSizer, wxSizerFlags().Expand());

    // A stored value outside 0..3 falls back to none; e.g. 5 becomes 0, and a stored JPEG (3) for
    // an image that cannot take it becomes ZIP (2).
    int initial = GetTiffCompression();
    if (initial < 0 || initial > kJpegChoice)
        initial = 0;
    if (initial == kJpegChoice && !jpegAllowed)
        initial = 2;  // the lossless choice closest to JPEG's small files
    SelectCompression(initial);

    const wxString byteOrders[] = {L"IBM PC (Intel)", L"Macintosh (PowerPC)"};
    byteOrder_ = new wxRadioBox(this, wxID_ANY, TranslateWx("Byte Order"), wxDefaultPosition, wxDefaultSize,
                                2, byteOrders, 0, wxRA_SPECIFY_ROWS, wxDefaultValidator, L"radioBox");
    // 'b' shows the second entry; any other stored value shows the first.
    byteOrder_->SetSelection(GetTiffByteOrder() == 'b' ? 1 : 0);
    contentSizer->Add(byteOrder_, wxSizerFlags().Expand());
}

void dmTiffPrefsPanel::SelectCompression(int index)
{
    // Setting every button explicitly keeps the checks and the slider in step when this is called
    // from code rather than by a click.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetValue(static_cast<int>(i) == index);
    quality_->Enable(index == kJpegChoice);
}

void dmTiffPrefsPanel::OnCompressionChoice(wxCommandEvent& event)
{
    // The clicked button's position in buttons_ is its compression index.
    const auto found = std::find(buttons_.begin(), buttons_.end(), event.GetEventObject());
    if (found != buttons_.end())
        SelectCompression(static_cast<int>(found - buttons_.begin()));
}

int dmTiffPrefsPanel::CheckedCompression() const
{
    // The answer is -1 only when no button is checked.
    const auto found = std::find_if(buttons_.begin(), buttons_.end(), [](auto* b) { return b->GetValue(); });
    return found == buttons_.end() ? -1 : static_cast<int>(found - buttons_.begin());
}

void dmTiffPrefsPanel::SaveValues()
{
    const int choice = CheckedCompression();
    // With no choice checked nothing is saved, not even the byte order.
    if (choice < 0)
        return;
    // Index 0 goes to the codec as TiffCompressionNone; the other indices go as they are. The
    // compression setting is written on every save, changed or not.
    SetTiffCompression(choice == 0 ? TiffCompressionNone : choice);
    vex::WriteCommonString(kTiffCompressionKey, TiffCompressionSettingValue(choice));
    // The TIFF JPEG quality is stored only while JPEG is the choice; otherwise the stored quality
    // stays as it was.
    if (choice == kJpegChoice)
        SaveIntOption(quality_->GetValue(), GetTiffJpegQuality, SetTiffJpegQuality, kTiffJpegQualityKey);

    const bool bigEndian = byteOrder_->GetSelection() == 1;
    // The codec takes 'b' or 'l' while the setting stores "BE" or "LE", and both are written only
    // when the choice changed.
    if (bigEndian != (GetTiffByteOrder() == 'b')) {
        vex::WriteCommonString(kTiffByteOrderKey, bigEndian ? L"BE" : L"LE");
        SetTiffByteOrder(bigEndian ? 'b' : 'l');
    }
}

// The caller passes a parent window, which as usual in wxWidgets destroys its child panel.
dmPrefsPanel* CreatePngPrefsPanel(wxWindow* parent)
{
    return new dmPngPrefsPanel(parent);
}

dmPrefsPanel* CreateJpegPrefsPanel(wxWindow* parent)
{
    return new dmJpegPrefsPanel(parent);
}

dmPrefsPanel* CreateTiffPrefsPanel(wxWindow* parent, const BasicImageInfo* image)
{
    return new dmTiffPrefsPanel(parent, image);
}
