#pragma once
// The progress dialog of the wizard's resize run: the toolkit's progress
// dialog, in our words, with the bar following the job at every look and
// the elapsed and remaining times taken from the job's own clock, which
// leaves out the time the job was held by the abort question (the toolkit's
// own times would count it, and count only whole seconds).
#include <optional>

#include <wx/progdlg.h>
#include <wx/stopwatch.h>

#include "wizard/pages/wizardresizer.h"

class wxButton;
class wxStaticText;

class ProgressDialogView : public ResizeRunView {
public:
    explicit ProgressDialogView(wxWindow* parent);

    void Wait() override;
    void SetJobTime(long elapsedMs) override { jobMs_ = elapsedMs; }
    bool Update(int value) override;
    bool ConfirmAbort() override;
    void ResumeAfterCancel() override;

    // A time the dialog shows: what it is, and its value.
    struct TimeRow {
        wxStaticText* label = nullptr;
        wxStaticText* value = nullptr;
    };

    wxProgressDialog& GetDialog() { return dialog_; }
    const TimeRow& GetElapsedRow() const { return elapsed_; }
    const TimeRow& GetRemainingRow() const { return remaining_; }
    wxButton* GetCancelButton() const;

private:
    void AddTimeRows();
    void RelabelCancel();
    void ShowTimes(std::optional<long> remaining);
    void SetValueText(wxStaticText* value, const wxString& text);
    void FitToContents();

    wxProgressDialog dialog_;
    TimeRow elapsed_;
    TimeRow remaining_;
    long jobMs_ = 0;
    bool timesShown_ = false;
    bool remainingKnown_ = false;  // the time left shown is an estimate
    wxStopWatch sinceTimesShown_;
};
