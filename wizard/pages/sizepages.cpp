#include "wizard/pages/sizepages.h"

#include <cmath>
#include <optional>
#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "common/document/filterdoc.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocviews.h"
#include "common/document/filterviewhint.h"
#include "common/source/sourceimage.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "imagecodec/resolution.h"
#include "vex/translate.h"
#include "wizard/pages/changedsource.h"

namespace {

// How often the preview is polled; it starts a render 750 ms after the last change.
constexpr int kPreviewPollMs = 100;

wxString Decimals(double value, int most)
{
    return vex::FormatNumber(value, 1, 0, most);
}

// The source's oriented size and resolution; a file without a resolution
// reads as the decoders' default.
struct SourceDescription {
    double width = 0.0;
    double height = 0.0;
    double dpi = DefaultResolution;
};

SourceDescription DescribeSource(FilterDoc& doc)
{
    const BasicImageInfo info = doc.GetSourceImage().GetInfo();
    SourceDescription source;
    source.width = info.GetWidth();
    source.height = info.GetHeight();
    if (info.GetXResolution() > 0.0)
        source.dpi = info.GetXResolution();
    return source;
}

// The sentence that tells the source's size: in pixels, or as a print size
// with the resolution. The units are in the language's own words, as in the
// unit choice beside the sentence. The language files hold the resolution's
// as "dpi"; the lookup ignores letter case, so English keeps its "DPI".
wxString SourceSizeSentence(bool print, const SourceDescription& source)
{
    if (!print)
        return wxString::Format(vex::TranslateWx("The original size of the selected image is %d by %d %s."),
                                int(source.width), int(source.height), vex::TranslateWx("pixels"));
    return wxString::Format(
        vex::TranslateWx("The original size of the selected image is %s by %s %s, %s %s."),
        Decimals(FilterDoc::PixelsToLength(source.width, source.dpi, vex::kUnitInch), 4),
        Decimals(FilterDoc::PixelsToLength(source.height, source.dpi, vex::kUnitInch), 4),
        vex::TranslateWx("inches"), Decimals(source.dpi, 4), vex::TranslateWx("DPI"));
}

// A source whose sentence is as long as one can be, give or take a digit.
constexpr SourceDescription kLongSource{123456.0, 123456.0, 72.7272};

void ClearField(FilterDoc& doc, int field)
{
    doc.SetSizeField(field, kUnsetSize, vex::kUnitNone);
}

}  // namespace

// ---- SizeCtrl

SizeCtrl::SizeCtrl(wxWindow* parent, vex::MeasureUnit unit)
    : dmEditRange(parent, wxID_ANY, 0, 0, 100, 1, 0, 2, 4)
{
    SetUnit(unit);
}

void SizeCtrl::SetUnit(vex::MeasureUnit newUnit)
{
    unit = newUnit;
    const bool length = newUnit > 1;
    SetRange(length ? kMinSizeValue : 1.0, FilterDoc::GetMaxPixelSize());
    SetStep(1);
    if (length)
        SetFormat(0, 2, 4);
    else
        SetFormat(0, 0, 0);
}

// ---- ImagePurposePage

// clang-format off
wxBEGIN_EVENT_TABLE(ImagePurposePage, GrandixPageBase)
    EVT_RADIOBUTTON(wxID_ANY, ImagePurposePage::OnPurposeChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    wxString ImagePurposePage::GetTitle() const
{
    return vex::TranslateWx("Image Purpose");
}

wxString ImagePurposePage::GetDescription() const
{
    return vex::TranslateWx("What will this image be used for?");
}

void ImagePurposePage::CreateControls()
{
    wxSizer* sizer = GetPageSizer();
    for (const char* text :
         {"The various uses of an image need different kind of approaches to resize the "
          "selected image.",
          "Select 'Print' if you will be printing out the image on a deskjet or other printer "
          "type.",
          "Select 'Screen' if you are using the enlarged image on the computer or for "
          "publishing on the Internet."})
        AddToSizer(AddText(vex::TranslateWx(text)), sizer);
    sizer->AddSpacer(4);
    AddToSizer(
        AddText(vex::TranslateWx("The setting has no effect on the quality of the image. It allows you to "
                                 "adjust the appropriate settings for the output image.")),
        sizer);
    sizer->AddSpacer(4);
    // Two radio buttons in a box rather than the toolkit's radio box: on GTK
    // its arrow keys move only the focus, so Return would follow a choice
    // the user had moved away from. Radio buttons choose the one the arrow
    // keys move to.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    printButton = new wxRadioButton(box->GetStaticBox(), wxID_ANY, vex::TranslateWx("Print"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    screenButton = new wxRadioButton(box->GetStaticBox(), wxID_ANY, vex::TranslateWx("Screen"));
    box->Add(printButton, 0, wxALL, 2);
    box->Add(screenButton, 0, wxALL, 2);
    sizer->Add(box, 0, wxEXPAND);
}

int ImagePurposePage::GetPurpose() const
{
    return screenButton->GetValue() ? kScreen : kPrint;
}

void ImagePurposePage::SetPages(PixelPrintCommonPage* printSize, PixelPrintCommonPage* pixelSize,
                                wxWizardPageSimple* after)
{
    printSizePage_ = printSize;
    pixelSizePage_ = pixelSize;
    afterSizePage_ = after;
}

void ImagePurposePage::SetSizePage(PixelPrintCommonPage* page)
{
    SetNext(page);
    if (afterSizePage_)
        afterSizePage_->SetPrev(page);
}

void ImagePurposePage::OnEnter()
{
    bool print = preferPrint_;
    if (doc_) {
        ReadChangedSourceAgainAndTell(*doc_, this);
        const SizeFields& sizes = doc_->GetSizeFields();
        const bool pixels = sizes.IsSet(kSizePixelWidth) || sizes.IsSet(kSizePixelHeight);
        const bool printSize = sizes.IsSet(kSizePrintWidth) || sizes.IsSet(kSizePrintHeight);
        print = !pixels && (printSize || preferPrint_);
    }
    (print ? printButton : screenButton)->SetValue(true);
    SetSizePage(print ? printSizePage_ : pixelSizePage_);
}

bool ImagePurposePage::OnLeave(int direction)
{
    if (direction == kBack || doc_ == nullptr)
        return true;
    // A file changed while this page was shown would not load: its pixels
    // are no longer those of the version that was read. One that cannot be
    // read any more has said why.
    if (ReadChangedSourceAgainAndTell(*doc_, this) == SourceCheck::kUnreadable)
        return false;
    if (!doc_->GetSourceImage().HasFile())
        return true;
    // The pixels are decoded here rather than by the size page's preview, so
    // that a Cancel in the load's progress dialog leaves the wizard on this
    // page as it was. The preview then finds them decoded. A load that
    // failed has said why.
    return doc_->GetSourceImage().Load(vex::PixelFormat());
}

void ImagePurposePage::OnPurposeChanged(wxCommandEvent& /*event*/)
{
    SetSizePage(GetPurpose() == kScreen ? pixelSizePage_ : printSizePage_);
}

// ---- PixelPrintCommonPage

// clang-format off
wxBEGIN_EVENT_TABLE(PixelPrintCommonPage, GrandixPageBase)
    EVT_DM_EDIT_VALUE_CHANGED(wxID_ANY, PixelPrintCommonPage::OnSizeEdited)
    EVT_CHOICE(wxID_ANY, PixelPrintCommonPage::OnChoice)
    EVT_CHECKBOX(wxID_ANY, PixelPrintCommonPage::OnProportionsCheck)
    EVT_TIMER(wxID_ANY, PixelPrintCommonPage::OnTimer)
wxEND_EVENT_TABLE()
    // clang-format on

    PixelPrintCommonPage::PixelPrintCommonPage(int mode)
    : printMode(mode)
{}

PixelPrintCommonPage::~PixelPrintCommonPage()
{
    // A timer that outlives its window fires into freed memory, and the
    // render reads the document through the selection.
    StopPreview();
    preview.reset();
    selection.reset();
}

wxString PixelPrintCommonPage::GetTitle() const
{
    return vex::TranslateWx("Select new size");
}

vex::MeasureUnit PixelPrintCommonPage::GetFieldUnit() const
{
    return unitChoice ? vex::GetChoiceLengthUnit(unitChoice) : vex::kUnitPixels;
}

bool PixelPrintCommonPage::IsTimerRunning() const
{
    return timer && timer->IsRunning();
}

wxSizer* PixelPrintCommonPage::CreateSizeRow()
{
    const vex::MeasureUnit unit = printMode ? vex::kUnitInch : vex::kUnitPixels;
    widthField = new SizeCtrl(this, unit);
    auto* times = new wxStaticText(this, wxID_ANY, L"x", wxDefaultPosition, wxDefaultSize, 0, L"staticText");
    heightField = new SizeCtrl(this, unit);
    auto* label = new wxStaticText(this, wxID_ANY, vex::TranslateWx("Width x height:"));
    wxWindow* unitWindow = nullptr;
    if (printMode) {
        unitChoice = vex::CreateLengthUnitChoice(this, wxID_ANY, 0);
        unitChoice->SetSize(unitChoice->GetBestSize());
        unitWindow = unitChoice;
    } else {
        pixelsLabel = new wxStaticText(this, wxID_ANY, vex::TranslateWx("pixels"));
        unitWindow = pixelsLabel;
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(widthField);
    row->Add(times, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    row->Add(heightField);
    row->AddSpacer(12);
    row->Add(unitWindow, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

void PixelPrintCommonPage::CreateControls()
{
    wxSizer* sizer = GetPageSizer();
    lastEdited = nullptr;
    // The wizard's page area is made for the page as it is made here: with
    // a long sentence about the source, and with the notice of a size cut
    // to the limit, so that both find room when they are shown.
    sourceSizeText = AddText(SourceSizeSentence(printMode != 0, kLongSource));
    descriptionText =
        AddText(vex::TranslateWx(printMode ? "Please select the new size for printing the image."
                                           : "Please select the new image size in pixels."));
    wxSizer* sizeRow = CreateSizeRow();
    proportionsCheck = new wxCheckBox(this, wxID_ANY, vex::TranslateWx("Maintain Image Proportions"),
                                      wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, L"check");
    wxSizer* resolutionRow = nullptr;
    if (printMode) {
        resolutionLabel = new wxStaticText(this, wxID_ANY, vex::TranslateWx("Resolution:"));
        resolutionChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                        wxDefaultValidator, L"choice");
        resolutionRow = new wxBoxSizer(wxHORIZONTAL);
        resolutionRow->Add(resolutionLabel, 0, wxALIGN_CENTER_VERTICAL);
        resolutionRow->AddSpacer(4);
        resolutionRow->Add(resolutionChoice);
    }
    // A size beyond the limit is cut, never refused: the user is told so
    // under the controls that asked for it. Entering the page hides it while
    // the size fits.
    limitNotice = AddText(wxString::Format(
        vex::TranslateWx("Each side can be at most %d pixels, so the size has been reduced."),
        int(FilterDoc::GetMaxPixelSize())));
    sizer->Add(sourceSizeText);
    AddToSizer(descriptionText, sizer);
    sizer->Add(sizeRow, 0, wxEXPAND);
    sizer->Add(proportionsCheck, 0, wxEXPAND | wxTOP | wxBOTTOM, 6);
    if (resolutionRow)
        sizer->Add(resolutionRow, 0, wxEXPAND | wxBOTTOM, 4);
    AddToSizer(limitNotice, sizer);
    preview = CreateImageNavigator(this, 149, 100, nullptr);
    sizer->Add(preview->GetOuterSizer(), 1, wxEXPAND);
}

void PixelPrintCommonPage::LoadPreview(FilterDoc* doc)
{
    // The render reads the document of the selection it was started for.
    preview->StopRenderBusy();
    auto docs = std::make_unique<vex::DynList<FilterDoc>>();
    docs->Add(doc);
    auto newSelection = std::make_unique<gxFilterDocSelection>();
    newSelection->SetDocs(std::move(docs));
    AttachViewToDocument(preview.get(), newSelection.get());
    if (newSelection->GetDocCount() == 1) {
        gxUpdateViewHint hint(kHintEverything);
        newSelection->UpdateAllViews(nullptr, &hint);
    } else {
        preview->OnUpdate(nullptr, nullptr);
    }
    // The old selection goes only now that the view has left it. Its list is
    // never emptied with a deleting call: the document is the wizard's.
    selection = std::move(newSelection);
}

void PixelPrintCommonPage::OnEnter()
{
    if (!doc_) {
        ShowLimitNotice(false);
        return;
    }
    ReadChangedSourceAgainAndTell(*doc_, this);
    InitSizes();
    wxBeginBusyCursor();
    LoadPreview(doc_);
    wxEndBusyCursor();
    timer = std::make_unique<wxTimer>(this, wxID_ANY);
    timer->Start(kPreviewPollMs);
    RefreshControls(nullptr);
}

void PixelPrintCommonPage::StopPreview()
{
    timer.reset();
    if (preview)
        preview->StopRender();
}

bool PixelPrintCommonPage::OnLeave(int /*direction*/)
{
    // The page may be left by its access key while a field still holds
    // what was typed; the document must not keep a step of that typing.
    widthField->EndTyping();
    heightField->EndTyping();
    StopPreview();
    return true;
}

void PixelPrintCommonPage::OnTimer(wxTimerEvent& /*event*/)
{
    if (preview)
        preview->Poll();
}

void PixelPrintCommonPage::RefreshControls(SizeCtrl* edited)
{
    if (!doc_)
        return;
    const OutputPixelSize pixels = doc_->GetPixelSize();
    double width = pixels.width;
    double height = pixels.height;
    if (printMode) {
        const vex::MeasureUnit unit = GetFieldUnit();
        doc_->GetPrintSize(&width, unit, &height, unit);
    }
    // The field being typed in keeps the user's text, but holds the value
    // the document uses: a side cut to the limit reads as cut once the
    // typing ends, not as typed.
    for (auto [field, value] : {std::pair{widthField, width}, std::pair{heightField, height}}) {
        if (field == edited)
            field->ChangeValue(value, false);
        else
            field->SetValue(value, false);
    }
    if (preview)
        preview->SetOutputSize(pixels.width, pixels.height);
    ShowLimitNotice(IsSizeCut(edited));
}

bool PixelPrintCommonPage::IsSizeCut(const SizeCtrl* edited) const
{
    if (doc_->GetResolvedSizes().ExceedsMaxPixelSize())
        return true;
    // A pixel field holds no more than the limit, so the document never
    // sees what was typed beyond it. In a length unit the field's own range
    // is no pixel count: the document judges those.
    if (edited == nullptr || edited->GetUnit() != vex::kUnitPixels)
        return false;
    const std::optional<double> typed = edited->ParseText();
    return typed && *typed > FilterDoc::GetMaxPixelSize();
}

void PixelPrintCommonPage::ShowLimitNotice(bool show)
{
    if (limitNotice->IsShown() == show)
        return;
    limitNotice->Show(show);
    Layout();
}

void PixelPrintCommonPage::OnSizeEdited(wxCommandEvent& event)
{
    auto* field = dynamic_cast<SizeCtrl*>(event.GetEventObject());
    if (!doc_ || (field != widthField && field != heightField)) {
        event.Skip();
        return;
    }
    const double value = field->GetValue();
    lastEdited = field;
    const bool width = field == widthField;
    if (doc_->GetAspectMode() != 0) {
        doc_->SetAspectMode(width ? kAspectHeightFollowsWidth : kAspectWidthFollowsHeight);
        ClearField(*doc_, width ? kSizePixelHeight : kSizePixelWidth);
        ClearField(*doc_, width ? kSizePrintHeight : kSizePrintWidth);
    }
    if (width)
        doc_->SetWidthInUnit(value, GetFieldUnit());
    else
        doc_->SetHeightInUnit(value, GetFieldUnit());
    RefreshControls(field);
}

void PixelPrintCommonPage::OnProportionsCheck(wxCommandEvent& event)
{
    if (event.GetEventObject() != proportionsCheck || !doc_) {
        event.Skip();
        return;
    }
    if (!proportionsCheck->GetValue()) {
        doc_->SetWidthInUnit(widthField->GetValue(), GetFieldUnit());
        doc_->SetHeightInUnit(heightField->GetValue(), GetFieldUnit());
        doc_->SetAspectMode(0);
    } else if (lastEdited == heightField) {
        doc_->SetAspectMode(kAspectWidthFollowsHeight);
        ClearField(*doc_, kSizePixelWidth);
        ClearField(*doc_, kSizePrintWidth);
    } else {
        doc_->SetAspectMode(kAspectHeightFollowsWidth);
        ClearField(*doc_, kSizePixelHeight);
        ClearField(*doc_, kSizePrintHeight);
    }
    RefreshControls(nullptr);
}

void PixelPrintCommonPage::OnChoice(wxCommandEvent& event)
{
    auto* choice = dynamic_cast<wxChoice*>(event.GetEventObject());
    if (!doc_ || !choice || (choice != resolutionChoice && choice != unitChoice) ||
        choice->GetSelection() < 0) {
        event.Skip();
        return;
    }
    if (choice == resolutionChoice) {
        const auto* row = static_cast<const PrintSizePage::ResolutionRow*>(
            choice->GetClientData(static_cast<unsigned>(choice->GetSelection())));
        if (row) {
            doc_->SetSizeField(kSizeResolutionX, row->dpi, vex::kUnitDpi);
            doc_->SetSizeField(kSizeResolutionY, row->dpi, vex::kUnitDpi);
        }
    } else {
        const vex::MeasureUnit unit = vex::GetChoiceLengthUnit(choice);
        const int first = printMode ? kSizePrintWidth : kSizePixelWidth;
        SizeFields& sizes = doc_->GetSizeFields();
        for (int field = first; field <= first + 1; ++field) {
            if (sizes.IsSet(field)) {
                const double converted =
                    FilterDoc::ConvertLength(sizes.values[field], sizes.units[field], unit);
                doc_->SetSizeField(field, converted, unit);
            } else {
                doc_->SetSizeField(field, kUnsetSize, unit);
            }
        }
        widthField->SetUnit(unit);
        heightField->SetUnit(unit);
    }
    RefreshControls(nullptr);
}

// ---- PixelSizePage

wxString PixelSizePage::GetDescription() const
{
    return vex::TranslateWx("Select the new pixel size.");
}

void PixelSizePage::InitSizes()
{
    const SourceDescription source = DescribeSource(*doc_);
    SetPageText(sourceSizeText, SourceSizeSentence(false, source));
    double width = source.width;
    double height = source.height;
    const SizeFields& sizes = doc_->GetSizeFields();
    if (sizes.IsSet(kSizePrintWidth) || sizes.IsSet(kSizePrintHeight)) {
        const OutputPixelSize pixels = doc_->GetPixelSize();
        width = pixels.width;
        height = pixels.height;
    }
    for (int field = kSizePrintWidth; field <= kSizeResolutionY; ++field)
        ClearField(*doc_, field);
    if (doc_->GetAspectMode() == kAspectFree)
        doc_->SetAspectMode(kAspectHeightFollowsWidth);
    const int mode = doc_->GetAspectMode();
    if (!sizes.IsSet(kSizePixelWidth) && mode != kAspectWidthFollowsHeight)
        doc_->SetWidth(width, vex::kUnitPixels);
    if (!sizes.IsSet(kSizePixelHeight) && mode != kAspectHeightFollowsWidth)
        doc_->SetHeight(height, vex::kUnitPixels);
    proportionsCheck->SetValue(mode != 0);
}

// ---- PrintSizePage

wxString PrintSizePage::GetDescription() const
{
    return vex::TranslateWx("Select the new printing size.");
}

void PrintSizePage::InitSizes()
{
    const SourceDescription source = DescribeSource(*doc_);
    double width = FilterDoc::PixelsToLength(source.width, source.dpi, vex::kUnitInch);
    double height = FilterDoc::PixelsToLength(source.height, source.dpi, vex::kUnitInch);
    SetPageText(sourceSizeText, SourceSizeSentence(true, source));
    const SizeFields& sizes = doc_->GetSizeFields();
    if (sizes.IsSet(kSizePixelWidth) || sizes.IsSet(kSizePixelHeight))
        doc_->GetPrintSize(&width, vex::kUnitInch, &height, vex::kUnitInch);
    ClearField(*doc_, kSizePixelWidth);
    ClearField(*doc_, kSizePixelHeight);
    if (doc_->GetAspectMode() == kAspectFree)
        doc_->SetAspectMode(kAspectHeightFollowsWidth);
    const int mode = doc_->GetAspectMode();
    if (!sizes.IsSet(kSizePrintWidth) && mode != kAspectWidthFollowsHeight)
        doc_->SetPrintWidth(width, vex::kUnitInch);
    if (!sizes.IsSet(kSizePrintHeight) && mode != kAspectHeightFollowsWidth)
        doc_->SetPrintHeight(height, vex::kUnitInch);
    proportionsCheck->SetValue(mode != 0);

    resolutionChoice->Clear();
    resolutionRows[0].dpi = source.dpi;
    double current = source.dpi;
    if (sizes.IsSet(kSizeResolutionX))
        doc_->GetResolution(&current, vex::kUnitDpi);
    int selected = wxNOT_FOUND;
    for (size_t index = 0; index < resolutionRows.size(); ++index) {
        ResolutionRow& row = resolutionRows[index];
        const wxString dpi = Decimals(row.dpi, 3);
        wxString label;
        if (row.quality == 0) {
            label = wxString::Format(L"%s (%s %s)", vex::TranslateWx("Don't change"), dpi, L"DPI");
        } else {
            const char* quality = row.quality == 1   ? "Low Quality"
                                  : row.quality == 2 ? "Medium Quality"
                                                     : "High Quality";
            label = wxString::Format(L"%s %s (%s)", dpi, L"DPI", vex::TranslateWx(quality));
        }
        resolutionChoice->Append(label, &row);
        if (selected == wxNOT_FOUND && std::trunc(row.dpi) == std::trunc(current))
            selected = int(index);
    }
    resolutionChoice->SetSelection(selected);
    resolutionChoice->SetSize(resolutionChoice->GetBestSize());
}
