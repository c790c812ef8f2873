// Real message boxes on the screen: a long path or any long text without
// spaces is broken into lines, so the box never grows past the screen; and
// errors logged by the program reach the same boxes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "guicontrols/guifunctions.h"
#include "wizard/app/messageboxes.h"

namespace {

// The toolkit's message box is a native dialog without a window object of
// ours, so its size is read from the native toolkit itself, found in the
// running process.
struct NativeDialog {
    using WidthFunction = int (*)(void*);
    using RespondFunction = void (*)(void*, int);
    WidthFunction width =
        reinterpret_cast<WidthFunction>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    RespondFunction respond = reinterpret_cast<RespondFunction>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    static constexpr int kResponseOk = -5;

    bool ok() const { return width && respond; }
};

// Watches for the next modal dialog; once the native box has been given
// its size on the screen, notes its width and presses OK.
class BoxMeasurer : public wxModalDialogHook {
public:
    BoxMeasurer() { Register(); }
    ~BoxMeasurer() override { Unregister(); }

    int width = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog_ = dialog;
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        timer_.Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog* /*dialog*/) override { timer_.Stop(); }

private:
    void Poll()
    {
        void* handle = dialog_ ? dialog_->GetHandle() : nullptr;
        if (!handle || !native_.ok())
            return;
        // A window that is not shown yet has the width 1.
        const int shown = native_.width(handle);
        if (shown <= 1)
            return;
        width = shown;
        timer_.Stop();
        native_.respond(handle, NativeDialog::kResponseOk);
    }

    NativeDialog native_;
    wxDialog* dialog_ = nullptr;
    wxTimer timer_;
};

int ScreenWidth()
{
    return wxDisplay(0U).GetGeometry().width;
}

TEST(MessageBoxOnScreen, ALongPathIsBrokenToTheScreensWidth)
{
    ASSERT_TRUE(NativeDialog().ok());
    const wxString name = wxString(L'x', 300) + L".png";
    const struct {
        const char* what;
        wxString text;
    } cases[] = {
        {"a long path", L"Unable to create the file '/home/someone/pictures/" + name + L".part'."},
        {"a long word", wxString(L'W', 400)},
        {"a Japanese sentence", wxString(L'\u3042', 200) + L"\u3002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxMeasurer measurer;
        ShowMessageBox(c.text, NoticeLook(1, wxString()), nullptr);
        ASSERT_GT(measurer.width, 1) << "the box was not seen";
        EXPECT_LE(measurer.width, ScreenWidth());
        EXPECT_LE(measurer.width, MessageBoxTextWidth(nullptr) + 200);
    }
}

TEST(MessageBoxOnScreen, LoggedErrorsGoThroughTheProgramsBoxes)
{
    std::vector<wxString> texts;
    std::vector<MessageBoxLook> looks;
    SetMessageBoxHandler([&](const wxString& text, const MessageBoxLook& look, wxWindow*) {
        texts.push_back(text);
        looks.push_back(look);
        return wxOK;
    });
    MessageBoxLog log;
    wxLog* previous = wxLog::SetActiveTarget(&log);
    wxLogError(L"%s", L"first");
    wxLog::FlushActive();
    wxLogError(L"%s", L"second");
    wxLogError(L"%s", L"third");
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    SetMessageBoxHandler({});

    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], L"first");
    EXPECT_EQ(texts[1], L"second\nthird");
    EXPECT_TRUE(looks[0].style & wxICON_ERROR);
    EXPECT_TRUE(looks[0].caption.EndsWith(L"Error")) << looks[0].caption;
}

}  // namespace
