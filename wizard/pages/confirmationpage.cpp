#include "wizard/pages/confirmationpage.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/document/filterdoc.h"
#include "guicontrols/guifunctions.h"
#include "imagecodec/resolution.h"
#include "vex/measureunit.h"
#include "vex/translate.h"
#include "wizard/app/keyboardfocus.h"
#include "wizard/framework/rnwizard.h"
#include "wizard/pages/changedsource.h"
#include "wizard/pages/progressdialogview.h"
#include "wizard/pages/wizardresizer.h"

// clang-format off
wxBEGIN_EVENT_TABLE(ConfirmationPage, GrandixPageBase)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, ConfirmationPage::StartResize)
    EVT_MENU(wxID_ANY, ConfirmationPage::OnMenuCommand)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{

    wxString Number(double value)
    {
        return vex::FormatNumber(value, 1, 0, 4);
    }

}  // namespace

wxString ConfirmationPage::GetTitle() const
{
    return vex::TranslateWx("Confirmation");
}

wxString ConfirmationPage::GetDescription() const
{
    return vex::TranslateWx("Please confirm the resize settings.");
}

wxString ConfirmationPage::GetFooterText() const
{
    return vex::TranslateWx(
        "Click 'Back' if you would like to change a setting.\nClick 'Start' to start resizing.");
}

void ConfirmationPage::SetNextLabel()
{
    SetButtonLabel(wxID_FORWARD, vex::TranslateWx("Start >"));
}

wxSizer* ConfirmationPage::CreateInfoPanel(wxStaticText*& label, wxStaticText*& value)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(kInfoIndent);
    label = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, L"staticText");
    // Paths are shortened to fit; the label must not grow with them.
    value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE,
                             L"staticText");
    row->Add(label, 1);
    row->Add(value, 4);
    return row;
}

void ConfirmationPage::CreateControls()
{
    wxSizer* sizer = GetPageSizer();
    wxStaticText* original = AddText(vex::TranslateWx("Original Information"));
    wxSizer* sourceName = CreateInfoPanel(sourceNameLabel, sourceNameValue);
    wxSizer* sourceSize = CreateInfoPanel(sourceSizeLabel, sourceSizeValue);
    wxStaticText* result = AddText(vex::TranslateWx("New Information"));
    wxSizer* resultName = CreateInfoPanel(resultNameLabel, resultNameValue);
    wxSizer* resultSize = CreateInfoPanel(resultSizeLabel, resultSizeValue);
    sizer->Add(original, 0, wxEXPAND);
    sizer->Add(sourceName, 0, wxEXPAND);
    sizer->Add(sourceSize, 0, wxEXPAND);
    sizer->AddStretchSpacer(1);
    sizer->Add(result, 0, wxEXPAND);
    sizer->Add(resultName, 0, wxEXPAND);
    sizer->Add(resultSize, 0, wxEXPAND);
    sizer->AddStretchSpacer(1);
}

void ConfirmationPage::SetPathLabel(const wxStaticText* rowLabel, wxStaticText* value, const wxString& path)
{
    // The page may not be laid out yet, so the value's own width can still
    // be 0. Its row gives the value four fifths of the page area less the
    // indent, and the label before it the rest, or as much as the label's
    // text needs when that is more.
    const int pageWidth = std::max(GetWizard()->GetPageSize().x, GetSize().x);
    const int rowWidth = pageWidth - kInfoIndent;
    const int labelWidth = std::max(rowWidth / 5, rowLabel->GetBestSize().x);
    const int room = std::max(1, rowWidth - labelWidth);
    value->SetLabelText(ShortenPathToWidth(path, value, wxString(), room));
}

void ConfirmationPage::BindNextAccessKey()
{
    wxButton* next = GetWizard()->FindButton(wxID_FORWARD);
    if (!next)
        return;
    const wxString label = next->GetLabel();
    const int amp = label.Find(L'&', true);
    if (amp == wxNOT_FOUND || amp + 1 >= int(label.length()))
        return;
    const wxString key = label.Mid(size_t(amp) + 1, 1).Upper();
    wxAcceleratorEntry entry(wxACCEL_ALT, int(key[0].GetValue()), kStartCommand);
    SetAcceleratorTable(wxAcceleratorTable(1, &entry));
}

void ConfirmationPage::OnEnter()
{
    if (doc_)
        ReadChangedSourceAgainAndTell(*doc_, this);
    FillInformation();
}

void ConfirmationPage::FillInformation()
{
    BindNextAccessKey();
    if (!doc_)
        return;
    const SizeFields& sizes = doc_->GetSizeFields();
    const bool pixelMode = sizes.IsSet(kSizePixelWidth) || sizes.IsSet(kSizePixelHeight);

    sourceNameLabel->SetLabel(vex::TranslateWx("Name:"));
    SetPathLabel(sourceNameLabel, sourceNameValue, doc_->GetFilename());

    sourceSizeLabel->SetLabel(vex::TranslateWx("Size:"));
    const BasicImageInfo info = doc_->GetSourceImage().GetInfo();
    double dpi = info.GetXResolution();
    if (!(dpi > 0.0))
        dpi = DefaultResolution;
    if (pixelMode) {
        sourceSizeValue->SetLabelText(wxString::Format(L"%s x %s %s", Number(info.GetWidth()),
                                                       Number(info.GetHeight()), vex::TranslateWx("pixels")));
    } else {
        const double width = FilterDoc::PixelsToLength(info.GetWidth(), dpi, vex::kUnitInch);
        const double height = FilterDoc::PixelsToLength(info.GetHeight(), dpi, vex::kUnitInch);
        sourceSizeValue->SetLabelText(wxString::Format(L"%s x %s %s, %s %s.", Number(width), Number(height),
                                                       vex::TranslateWx("Inches"), Number(dpi), L"DPI"));
    }

    resultNameLabel->SetLabel(vex::TranslateWx("Name:"));
    SetPathLabel(resultNameLabel, resultNameValue, doc_->GetOutputFullPath());

    resultSizeLabel->SetLabel(vex::TranslateWx("Size:"));
    if (pixelMode) {
        const OutputPixelSize size = doc_->GetPixelSize();
        resultSizeValue->SetLabelText(wxString::Format(L"%s x %s %s", Number(size.width), Number(size.height),
                                                       vex::TranslateWx("pixels")));
    } else {
        double width = 0.0, height = 0.0, resolution = 0.0;
        doc_->GetPrintSize(&width, vex::kUnitInch, &height, vex::kUnitInch);
        doc_->GetResolution(&resolution, vex::kUnitDpi);
        resultSizeValue->SetLabelText(wxString::Format(L"%s x %s %s, %s %s.", Number(width), Number(height),
                                                       vex::TranslateWx("inches"), Number(resolution),
                                                       L"DPI"));
    }
    // The values keep the size they were made with, which is one line of an
    // empty text; a name in Japanese or Chinese is drawn in a taller font
    // and would lose its descenders.
    for (wxStaticText* value : {sourceNameValue, sourceSizeValue, resultNameValue, resultSizeValue})
        value->SetMinSize(wxSize(
            -1, std::max(value->GetTextExtent(value->GetLabelText()).y, value->GetTextExtent(L"Ag").y)));
    Layout();
}

void ConfirmationPage::OnMenuCommand(wxCommandEvent& event)
{
    wxButton* next = GetWizard()->FindButton(wxID_FORWARD);
    if (event.GetId() != kStartCommand || !next) {
        event.Skip();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, next->GetId());
    click.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(click);
}

void ConfirmationPage::StartResize(wxWizardEvent& event)
{
    if (!event.GetDirection() || !doc_) {
        event.Skip();
        return;
    }
    // The sizes shown were worked out for the picture as it was read. A file
    // changed since then is read again and shown, and the user checks the
    // settings before starting; one that cannot be read has said why.
    if (const SourceCheck check = ReadChangedSourceAgain(*doc_); check != SourceCheck::kAsRead) {
        FillInformation();
        if (check == SourceCheck::kReadAgain)
            TellSourceChanged(GetWizard());
        event.Veto();
        return;
    }
    // A file that appeared since the name was chosen is replaced only after
    // the user's Yes.
    if (!AgreeToReplaceAnExistingOutput(*doc_)) {
        event.Veto();
        return;
    }
    bool written = false;
    BeginResizeHook(doc_);
    {
        // The progress dialog disables the wizard, which loses its focused
        // control; a failed or aborted run leaves the user on this page.
        const KeyboardFocusKeeper keeper(GetWizard());
        ProgressDialogView view(this);
        written = RunWizardResize(*doc_, view);
    }
    if (written) {
        // The base class decides whether the page may be left.
        event.Skip();
        return;
    }
    // Not skipped: a skipped veto reaches the toolkit wizard, which would
    // move on regardless.
    event.Veto();
}
