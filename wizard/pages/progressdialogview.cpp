#include "wizard/pages/progressdialogview.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "vex/translate.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/messageboxes.h"
#include "wizard/pages/progresstimes.h"

namespace {

// The toolkit's spacing in its progress dialog.
constexpr int kMargin = 8;

// The toolkit's own word for a time not known yet, as its dialogs show it.
wxString UnknownTime()
{
    return wxGetTranslation("unknown");
}

}  // namespace

ProgressDialogView::ProgressDialogView(wxWindow* parent)
    : dialog_(GetApplicationName(), vex::TranslateWx("Saving File..."), kResizeProgressMax, parent,
              wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE)
{
    AddTimeRows();
    RelabelCancel();
    FitToContents();
}

wxButton* ProgressDialogView::GetCancelButton() const
{
    return dynamic_cast<wxButton*>(dialog_.FindWindow(wxID_CANCEL));
}

void ProgressDialogView::AddTimeRows()
{
    // Laid out as the toolkit lays out its own: each label right-aligned
    // beside its value, the pairs centred under the bar.
    auto* rows = new wxFlexGridSizer(2);
    const auto addRow = [this, rows](const char* label, const wxString& value) {
        TimeRow row;
        row.label = new wxStaticText(&dialog_, wxID_ANY, vex::TranslateWx(label));
        row.value = new wxStaticText(&dialog_, wxID_ANY, value);
        // Room for the widest value from the start, so that the dialog does
        // not change its size while it counts.
        const int widest =
            std::max(row.value->GetTextExtent(UnknownTime()).x, row.value->GetTextExtent(L"00:00:00").x);
        row.value->SetMinSize(wxSize(widest, -1));
        rows->Add(row.label, 0, wxALIGN_RIGHT | wxTOP | wxRIGHT, kMargin);
        rows->Add(row.value, 0, wxALIGN_LEFT | wxTOP, kMargin);
        return row;
    };
    elapsed_ = addRow("Elapsed Time:", FormatDuration(0));
    remaining_ = addRow("Estimated Time Left:", UnknownTime());

    // Above the row of the Cancel button, which the toolkit puts last.
    wxSizer* top = dialog_.GetSizer();
    wxButton* cancel = GetCancelButton();
    const wxSizer* buttons = cancel ? cancel->GetContainingSizer() : nullptr;
    size_t at = top->GetItemCount();
    for (size_t index = 0; index < top->GetItemCount(); ++index)
        if (buttons && top->GetItem(index)->GetSizer() == buttons)
            at = index;
    top->Insert(at, rows, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, kMargin);
}

void ProgressDialogView::RelabelCancel()
{
    wxButton* cancel = GetCancelButton();
    if (cancel == nullptr)
        return;
    cancel->SetLabel(vex::TranslateWx("Cancel"));
    // Measured again for its new label: the button keeps the size of the
    // toolkit's own label otherwise.
    cancel->SetMinSize(wxDefaultSize);
    cancel->InvalidateBestSize();
}

void ProgressDialogView::FitToContents()
{
    // Fit alone lays nothing out when the dialog keeps its size (its bar
    // decides its width), and labels grown in place would run into their
    // values.
    dialog_.Fit();
    dialog_.Layout();
    dialog_.Centre(wxCENTER_FRAME | wxBOTH);
}

void ProgressDialogView::Wait()
{
    wxMilliSleep(kResizePollMs);
}

bool ProgressDialogView::Update(int value)
{
    const auto remaining = EstimateRemainingSeconds(jobMs_, double(value) / kResizeProgressMax);
    // A time left that was unknown is told as soon as it is known, not up
    // to a second later.
    if (!timesShown_ || sinceTimesShown_.Time() >= kResizeProgressUpdateMs ||
        (remaining && !remainingKnown_)) {
        timesShown_ = true;
        sinceTimesShown_.Start();
        ShowTimes(remaining);
    }
    // Draws the bar and the times, and reads the Cancel button.
    return dialog_.Update(value, wxString());
}

void ProgressDialogView::ShowTimes(std::optional<long> remaining)
{
    SetValueText(elapsed_.value, FormatDuration(ElapsedSeconds(jobMs_)));
    SetValueText(remaining_.value, remaining ? FormatDuration(*remaining) : UnknownTime());
    remainingKnown_ = remaining.has_value();
}

void ProgressDialogView::SetValueText(wxStaticText* value, const wxString& text)
{
    if (value->GetLabelText() == text)
        return;
    value->SetLabelText(text);
    // A job of a hundred hours: the column grows, and the label beside it
    // moves with it rather than being overprinted.
    const int needed = value->GetBestSize().x;
    if (needed > value->GetMinSize().x) {
        value->SetMinSize(wxSize(needed, -1));
        FitToContents();
    }
}

bool ProgressDialogView::ConfirmAbort()
{
    return AskYesNo(vex::TranslateWx("Are you sure you want to abort?"), nullptr, wxString());
}

void ProgressDialogView::ResumeAfterCancel()
{
    dialog_.Resume();
    // The button was disabled while the question was open and has lost the
    // keyboard: Escape cancels again at once.
    if (wxButton* cancel = GetCancelButton())
        cancel->SetFocus();
}
