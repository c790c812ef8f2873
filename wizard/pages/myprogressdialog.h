#pragma once
// A progress window for a resize job with an Abort button. The wizard shows
// the toolkit's progress dialog instead and makes none of these; a host that
// runs a job in a window of its own would. Abort asks first; after Yes the
// job is told to stop and the window ends (at once when it has no job).
//
// The window keeps the log target that was active when it was made: a log
// target installed while it lived (by the job it shows) is deleted with it,
// and the kept one is active again.
#include <wx/dialog.h>

class ResizeBase;
class wxButton;
class wxLog;

class MyDialog : public wxDialog {
public:
    // job: the job to stop (not owned; null: none).
    MyDialog(wxWindow* parent, ResizeBase* job);
    ~MyDialog() override;

    wxButton* GetAbortButton() const { return m_abortButton; }

private:
    void OnAbort(wxCommandEvent& event);

    ResizeBase* dialogJob;  // not owned
    wxButton* m_abortButton = nullptr;
    wxLog* m_keptLog;  // not owned
};
