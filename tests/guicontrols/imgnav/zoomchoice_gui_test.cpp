// The zoom choice under the preview and its one-time note: which levels
// bring the note, that it comes once per run, and that a ticked box keeps it
// away in later runs. The note is answered from inside its own modal loop.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <functional>
#include <iterator>
#include <memory>

#include "../modal_dialog_driver.h"
#include "../remembered_answer_fixture.h"
#include "guicontrols/imgnav/previewzoomchoice.h"
#include "guicontrols/rememberedmessagebox.h"
#include "navigator_gui_support.h"
#include "navigator_test_support.h"
#include "vex/appidentity.h"

namespace {

using ZoomChoice = wxImageNavigator::ComboBoxPreviewZoom;
using NoteAction = std::function<void(wxPMessageDialog&)>;

// A fixture builds a navigator with a status line over a 300 x 200 source shown at 600 x 400. Each
// test picks items through Choose, which sends a choice event to the control while a
// ModalDialogDriver stands ready to answer the note with a NoteAction. PressOk sets the note's box
// by its window name and sends an OK button event to the note. Whether the note was shown this run
// is kept by ZoomChoice itself, not by one control, so SetUp and TearDown forget it, and tests
// that play a later run forget it again midway. The stored answer lives under kStoredPath, read
// back through StoredAt and set with WriteCommonInt.
const wxString kStoredPath = wxString::FromUTF8("/HiddenDialogs/PreviewZoomWarning");

// A navigator whose clock stands still, so that no render starts by itself.
class StillNavigator : public wxImageNavigator {
public:
    StillNavigator(wxWindow* parent, int flags)
        : wxImageNavigator(parent, 149, 100, nullptr, flags, wxString::FromUTF8("status"))
    {}
    ~StillNavigator() override { StopRender(); }
    uint32_t GetTimeMs() override { return 0; }
};

void PressOk(wxPMessageDialog& note, bool tickBox)
{
    // The box is found by its window name "check" and the button by wxID_OK, so these names and
    // ids must stay as the note builds them.
    auto* check = dynamic_cast<wxCheckBox*>(note.FindWindow(wxString::FromUTF8("check")));
    ASSERT_NE(check, nullptr);
    check->SetValue(tickBox);
    // The OK press is sent straight to the note's event handler, with the button as its object,
    // rather than as a real click.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(note.FindWindow(wxID_OK));
    note.GetEventHandler()->ProcessEvent(ok);
}

const NoteAction kOkUnticked = [](wxPMessageDialog& note) { PressOk(note, false); };

class ZoomChoiceTest : public RememberedAnswerFixture {
protected:
    void SetUp() override
    {
        RememberedAnswerFixture::SetUp();
        // The shown-this-run flag outlives any one navigator, so each test begins as a fresh run.
        ZoomChoice::ForgetNoteShownThisRun();
        source = navtest::MakeSource(300, 200);
        nav = std::make_unique<StillNavigator>(window.frame, wxImageNavigator::kWithStatusText);
        window.Show(*nav);
        nav->SetSourceImage(source.get(), 600, 400, true, true);
    }
    void TearDown() override
    {
        nav.reset();
        ZoomChoice::ForgetNoteShownThisRun();
        RememberedAnswerFixture::TearDown();
    }

    // The user picks item `index`; answers whether the note came up (then
    // `answer` dealt with it).
    bool Choose(int index, const NoteAction& answer = kOkUnticked)
    {
        ZoomChoice* choice = nav->GetZoomChoice();
        // Out-of-range indices such as 6 and -1 leave the selection as it is, but the event still
        // carries them, which is how the ignored cases reach the control.
        if (index >= 0 && unsigned(index) < choice->GetCount())
            choice->SetSelection(index);
        // The driver is made before the event is processed, because the note's modal loop runs
        // inside ProcessEvent; Answered then tells whether the action ran.
        ModalDialogDriver<wxPMessageDialog> driver(answer);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetInt(index);
        event.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(event);
        return driver.Answered();
    }

    navtest::ActiveLoop loop;
    navtest::NavigatorFrame window{wxSize(500, 400)};
    std::unique_ptr<vex::VexImage> source;
    std::unique_ptr<StillNavigator> nav;
};

}  // namespace

TEST_F(ZoomChoiceTest, OffersSixLevelsAndStartsAtHundredPercent)
{
    ZoomChoice* choice = nav->GetZoomChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetName(), wxString::FromUTF8("choice"));
    const char* const labels[] = {"25%", "50%", "100%", "200%", "300%", "400%"};
    ASSERT_EQ(choice->GetCount(), std::size(labels));
    for (unsigned i = 0; i < std::size(labels); ++i)
        EXPECT_EQ(choice->GetString(i), wxString::FromUTF8(labels[i])) << i;
    // Index 2 is the 100% item, the level a fresh navigator starts at.
    EXPECT_EQ(choice->GetSelection(), 2);

    // Without kWithStatusText in the flags no zoom choice is made.
    StillNavigator plain(window.frame, 0);
    EXPECT_EQ(plain.GetZoomChoice(), nullptr);
}

TEST_F(ZoomChoiceTest, EveryLevelButHundredPercentBringsTheNoteInAFreshRun)
{
    const struct {
        int index;
        bool note;
        double zoom;
    } cases[] = {
        {0, true, 0.25},  {1, true, 0.5}, {2, false, 1.0}, {3, true, 2.0},
        {4, true, 3.0},   {5, true, 4.0}, {6, false, 1.0},  // past the list: ignored
        {-1, false, 1.0},                                   // nothing chosen: ignored
    };
    for (const auto& c : cases) {
        // Each case forgets the flag and resets the zoom to 1.0, so every level is tried as in a
        // fresh run and the ignored indices can be seen to change nothing.
        ZoomChoice::ForgetNoteShownThisRun();
        nav->SetZoom(1.0);
        EXPECT_EQ(Choose(c.index), c.note) << c.index;
        EXPECT_DOUBLE_EQ(nav->GetZoom(), c.zoom) << c.index;
    }
}

TEST_F(ZoomChoiceTest, NoteComesOncePerRunWithItsTexts)
{
    EXPECT_FALSE(Choose(2)) << "100% shows the output as it is";
    EXPECT_FALSE(ZoomChoice::WasNoteShownThisRun());

    wxString message, caption, boxLabel;
    EXPECT_TRUE(Choose(3, [&](wxPMessageDialog& note) {
        caption = note.GetTitle();
        if (auto* text = dynamic_cast<wxStaticText*>(note.FindWindow(wxString::FromUTF8("staticText"))))
            message = text->GetLabel();
        if (wxWindow* check = note.FindWindow(wxString::FromUTF8("check")))
            boxLabel = check->GetLabel();
        PressOk(note, false);
    }));
    EXPECT_DOUBLE_EQ(nav->GetZoom(), 2.0);
    EXPECT_EQ(message,
              wxString::FromUTF8("Note that this option doesn't actually resize the image. It merely "
                                 "magnifies the preview temporarily."));
    EXPECT_EQ(caption, vex::GetAppIdentity().GetProductName());
    EXPECT_EQ(boxLabel, wxString::FromUTF8("Don't display this message again"));
    EXPECT_EQ(StoredAt(kStoredPath), -1L) << "an unticked box asks again next run";

    // Later choices in the same run bring no note, yet still apply: 300% and then 200% leave the
    // zoom at 2.0.
    EXPECT_FALSE(Choose(4));
    EXPECT_FALSE(Choose(3));
    EXPECT_DOUBLE_EQ(nav->GetZoom(), 2.0);
}

TEST_F(ZoomChoiceTest, TickedBoxKeepsTheNoteAwayInLaterRuns)
{
    const struct {
        bool ticked;
        bool noteNextRun;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        // Each case starts from a stored 0, so what happens next run depends only on this case's
        // tick.
        ASSERT_TRUE(vex::WriteCommonInt(kStoredPath, 0));
        ZoomChoice::ForgetNoteShownThisRun();
        EXPECT_TRUE(Choose(3, [&](wxPMessageDialog& note) { PressOk(note, c.ticked); })) << c.ticked;

        // Forgetting only the per-run flag plays a new run while the stored answer stays.
        ZoomChoice::ForgetNoteShownThisRun();  // the next run
        EXPECT_EQ(Choose(5), c.noteNextRun) << c.ticked;
        EXPECT_DOUBLE_EQ(nav->GetZoom(), 4.0) << c.ticked;
    }
    // The last case ticked the box, so the stored value is wxOK, the answer given to the note.
    EXPECT_EQ(StoredAt(kStoredPath), long(wxOK));
}
