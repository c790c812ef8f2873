#pragma once
// Step 7: the image was resized. The wizard's choices are stored here and
// nowhere else. "Continue" goes back to the choose-image page for another
// image with the same document; "Finish" closes the wizard.
#include "wizard/pages/grandixpagebase.h"

class FinishedPage : public GrandixPageBase {
public:
    wxString GetTitle() const override;
    int GetPageNumber() const override { return 7; }
    wxString GetDescription() const override;
    wxString GetFooterText() const override;
    void OnEnter() override;
    bool OnLeave(int direction) override;
    void SetBackLabel() override;
    void SetNextLabel() override;

protected:
    void CreateControls() override {}

private:
    void ShowCancelButton(bool show);
};
