// The progress window with an Abort button: it asks before it stops a job,
// ends at once without one, and hands logging back as it found it.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/log.h>

#include "../gui_driver.h"
#include "common/resizebase/resizebase.h"
#include "wizard/app/messageboxes.h"
#include "wizard/pages/myprogressdialog.h"

namespace {

using wizard_test::ShowModalDriven;

// A job that is never started: only its abort flag matters here.
class IdleJob : public ResizeBase {
public:
    IdleJob() : ResizeBase(false, false) {}
    LineBuffer* GetLineBuffer(int) override { return nullptr; }
    vex::PixelFormat GetOutputFormat() override { return vex::PixelFormat(); }
    void Finish() override {}
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
    void OnFinished() override {}
};

// A log target that says when it is deleted.
class WatchedLog : public wxLog {
public:
    explicit WatchedLog(bool& deleted) : m_deleted(deleted) {}
    ~WatchedLog() override { m_deleted = true; }

private:
    bool& m_deleted;
};

void PressAbort(MyDialog& dialog)
{
    wxCommandEvent click(wxEVT_BUTTON, wxID_ABORT);
    click.SetEventObject(dialog.GetAbortButton());
    dialog.GetAbortButton()->GetEventHandler()->ProcessEvent(click);
}

class MyDialogTest : public ::testing::Test {
protected:
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // Answers every question with `answer` and counts them.
    void Answer(int answer)
    {
        SetMessageBoxHandler([this, answer](const wxString& text, const MessageBoxLook&, wxWindow*) {
            ++asked;
            EXPECT_EQ(text, L"Are you sure you want to abort?");
            return answer;
        });
    }
    int asked = 0;
};

}  // namespace

TEST_F(MyDialogTest, AbortAsksBeforeItStopsTheJob)
{
    IdleJob job;
    {
        // No: the job goes on and the window stays.
        Answer(wxNO);
        MyDialog dialog(nullptr, &job);
        const int result = ShowModalDriven(dialog, [&] {
            PressAbort(dialog);
            EXPECT_TRUE(dialog.IsModal());
            dialog.EndModal(42);
        });
        EXPECT_EQ(result, 42);
        EXPECT_FALSE(job.IsAborted());
        EXPECT_EQ(asked, 1);
    }
    {
        Answer(wxYES);
        MyDialog dialog(nullptr, &job);
        EXPECT_EQ(ShowModalDriven(dialog, [&] { PressAbort(dialog); }), 0);
        EXPECT_TRUE(job.IsAborted());
        EXPECT_FALSE(dialog.GetAbortButton()->IsEnabled());
        EXPECT_EQ(asked, 2);
    }
}

TEST_F(MyDialogTest, WithoutAJobAbortEndsAtOnce)
{
    Answer(wxNO);
    MyDialog dialog(nullptr, nullptr);
    EXPECT_EQ(ShowModalDriven(dialog, [&] { PressAbort(dialog); }), 0);
    EXPECT_EQ(asked, 0);
}

TEST_F(MyDialogTest, LoggingIsHandedBackAsItWasFound)
{
    wxLog* before = wxLog::GetActiveTarget();
    bool deleted = false;
    {
        MyDialog dialog(nullptr, nullptr);
        wxLog::SetActiveTarget(new WatchedLog(deleted));  // what a job installs meanwhile
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(wxLog::GetActiveTarget(), before);
    {
        MyDialog untouched(nullptr, nullptr);
    }
    EXPECT_EQ(wxLog::GetActiveTarget(), before) << "the kept target is never deleted";
}
