// The tool palette attached to the application's preview view over a resize
// document: its crop then undo, the flips and turns reaching the document,
// the two tools acting as a radio pair, and the toggle button's stay-on flag.
#include <gtest/gtest.h>

#include <memory>

#include <wx/bmpbuttn.h>
#include <wx/cmdproc.h>

#include "../common/source_test_support.h"
#include "common/document/filterdoc.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocviews.h"
#include "common/document/filterviewhint.h"
#include "common/source/pixelcaches.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/togglebutton.h"
#include "guicontrols/toolpictures.h"
#include "guicontrols/toolwindow.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imgnav/navigator_gui_support.h"
#include "support/test_helpers.h"

namespace {

using navtest::NavigatorFrame;

// A 40 x 30 picture, shown 1:1 by a preview view with a tool window beside
// it. The document is linked to the view's selection, as a host that
// attaches a tool window does, so that every edit reaches the view.
class ToolWindowTest : public ::testing::Test {
protected:
    // The BMP codec must be registered before SetUp opens the .bmp it writes.
    static void SetUpTestSuite() { RegisterCodec(&CreateBmpCodec); }
    static void TearDownTestSuite()
    {
        // Cached pixels are released before the codecs that produced them are deleted.
        ReleasePixelCaches();
        DeleteAllCodecs();
    }

    void SetUp() override
    {
        // Starting without cached pixels keeps one test's pictures from being served to the next.
        ReleasePixelCaches();
        const std::string path = dir.file("source.bmp");
        sourcetest::WriteBmp24(path, 40, 30, sourcetest::UniqueColour);
        // An empty second argument is passed to OpenImage with the path.
        ASSERT_TRUE(doc.OpenImage(wxString::FromUTF8(path.c_str()), wxString()));
        auto list = std::make_unique<vex::DynList<FilterDoc>>();
        list->Add(&doc);
        selection.SetDocs(std::move(list));
        // Edits made through the document reach the views through the selection it is linked to.
        doc.SetLinkedDocument(&selection);

        view = std::make_unique<gxImageNavigator>(window.frame, 0, 0, nullptr, 0, wxString());
        window.frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        tools = new dmToolWindow(window.frame);
        window.frame->GetSizer()->Add(tools, 0, wxALL, 4);
        // The order matters: the view is shown first, then given its tool window, then attached to
        // the selection; the kHintEverything update makes it load the picture and enable the
        // palette, which IsReady confirms.
        window.Show(*view);
        view->SetToolWindow(tools);
        AttachViewToDocument(view.get(), &selection);
        gxUpdateViewHint everything(kHintEverything);
        selection.UpdateAllViews(nullptr, &everything);
        ASSERT_TRUE(view->IsReady());
    }
    void TearDown() override
    {
        // The view goes before the pixel caches are released; the frame is left to the
        // NavigatorFrame member, whose teardown is unshown.
        view.reset();
        ReleasePixelCaches();
    }

    void Click(wxWindow* button)
    {
        // The event is sent straight to the button, so the button's enabled state does not stop
        // it; tests check IsEnabled separately.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    void PressOn(dmToggleButton* tool)
    {
        // A toggle acts on the press itself, so no release follows.
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(tool);
        tool->GetEventHandler()->ProcessEvent(press);
    }

    wxBitmapButton* Button(int command) { return tools->GetCommandButton(command); }

    // A mouse event at the view point that shows a source position.
    void Mouse(wxEventType type, double x, double y, bool leftHeld)
    {
        PreviewWindow& preview = *view->GetPreviewWindow();
        // Source coordinates go to view coordinates and are then truncated to int; using x.5
        // targets a pixel's centre, so the truncation stays inside that pixel.
        const vex::DoublePoint p = view->ConvertPoint(vex::DoublePoint(x, y), kSpaceSource, kSpaceView);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(int(p.x), int(p.y)));
        event.m_leftDown = leftHeld;
        event.SetEventObject(&preview);
        preview.GetEventHandler()->ProcessEvent(event);
    }

    // The colour the preview shows for a source pixel.
    uint32_t ShownAt(double x, double y)
    {
        const vex::DoublePoint p = view->ConvertPoint(vex::DoublePoint(x, y), kSpaceSource, kSpaceView);
        // Reads the pixel from the view's own image, so the check sees what the preview shows
        // after any crop or transform.
        return view->GetViewImage().GetPixelARGB(int(p.x), int(p.y));
    }

    uint32_t SourceWidth()
    {
        uint32_t w = 0, h = 0;
        view->GetSourceSize(w, h);
        return w;
    }
    uint32_t SourceHeight()
    {
        uint32_t w = 0, h = 0;
        view->GetSourceSize(w, h);
        return h;
    }

    const ImageTransform& Transform() { return doc.GetSourceImage().GetTransform(); }

    testing_support::TempDir dir;
    navtest::ActiveLoop loop;
    NavigatorFrame window{wxSize(420, 300)};
    FilterDoc doc;
    gxFilterDocSelection selection;
    std::unique_ptr<gxImageNavigator> view;
    dmToolWindow* tools = nullptr;  // the frame's
};

}  // namespace

TEST_F(ToolWindowTest, CropToTheSelectionThenUndoGivesThePictureBack)
{
    // Crop needs a selection; the turns need only a picture.
    EXPECT_FALSE(Button(dmToolWindow::kCrop)->IsEnabled()) << "nothing selected yet";
    EXPECT_TRUE(Button(dmToolWindow::kRotateLeft)->IsEnabled());
    const uint32_t corner = ShownAt(10.5, 5.5);

    // Rects here are x, y, width, height: the selection starts at (10, 5) and is 20 by 15 pixels.
    // UpdateToolWindow is called by hand because SetSelection alone is not relied on to refresh
    // the palette.
    view->GetPreviewWindow()->SetSelection(vex::FloatRect(10, 5, 20, 15));
    view->UpdateToolWindow();
    EXPECT_TRUE(Button(dmToolWindow::kCrop)->IsEnabled());
    EXPECT_EQ(doc.GetCropRect().Rect(), vex::FloatRect(10, 5, 20, 15)) << "the document knows the selection";
    // The zoom is raised only for the screenshot and set back to 1 before the crop, so every later
    // check runs at 1:1.
    view->SetZoom(4);  // large enough to look at
    view->SetSelectionMode(wxImageNavigator::kModeSelection);
    navtest::SaveScreenshot(*window.frame, "toolwindow");
    view->SetZoom(1);

    Click(Button(dmToolWindow::kCrop));
    EXPECT_EQ(SourceWidth(), 20u);
    EXPECT_EQ(SourceHeight(), 15u);
    EXPECT_EQ(Transform().GetPixelCrop(), vex::IntRect(10, 5, 20, 15));
    // The source pixel at (10, 5) before the crop is now at (0, 0).
    EXPECT_EQ(ShownAt(0.5, 0.5), corner) << "the picture begins where the selection began";
    EXPECT_FALSE(view->GetPreviewWindow()->HasSelection());
    EXPECT_FALSE(Button(dmToolWindow::kCrop)->IsEnabled());

    // Undo must bring back the full 40 by 30 picture and a pixel crop covering all of it.
    ASSERT_TRUE(doc.GetCommandProcessor()->Undo());
    EXPECT_EQ(SourceWidth(), 40u);
    EXPECT_EQ(SourceHeight(), 30u);
    EXPECT_EQ(Transform().GetPixelCrop(), vex::IntRect(0, 0, 40, 30));
    EXPECT_EQ(ShownAt(10.5, 5.5), corner);
}

TEST_F(ToolWindowTest, ASelectionDrawnWithTheMouseReachesTheDocumentAndTheCropButton)
{
    view->SetSelectionMode(wxImageNavigator::kModeSelection);
    // A drag from (10.5, 5.5) to (30.5, 20.5) covers whole pixels 10 to 30 and 5 to 20, giving a
    // selection at (10, 5) of 21 by 16.
    Mouse(wxEVT_LEFT_DOWN, 10.5, 5.5, true);
    Mouse(wxEVT_MOTION, 30.5, 20.5, true);
    EXPECT_FALSE(Button(dmToolWindow::kCrop)->IsEnabled()) << "not before the button is released";
    Mouse(wxEVT_LEFT_UP, 30.5, 20.5, false);
    EXPECT_TRUE(Button(dmToolWindow::kCrop)->IsEnabled());
    EXPECT_EQ(doc.GetCropRect().Rect(), vex::FloatRect(10, 5, 21, 16));

    // Escape clears it there too.
    wxKeyEvent escape(wxEVT_CHAR);
    escape.m_keyCode = WXK_ESCAPE;
    view->GetPreviewWindow()->GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(Button(dmToolWindow::kCrop)->IsEnabled());
    EXPECT_FALSE(doc.GetCropRect().valid);
}

TEST_F(ToolWindowTest, FlipsAndTurnsReachTheDocument)
{
    struct Case {
        int command;
        bool mirrored;
        int quarterTurns;
        uint32_t width, height;  // the picture the view then shows
    };
    // A vertical flip is stored as a mirror plus two quarter turns. A turn to the left is three
    // quarter turns. Odd turn counts swap 40 by 30 into 30 by 40.
    const Case cases[] = {
        {dmToolWindow::kFlipHorizontal, true, 0, 40, 30},
        {dmToolWindow::kFlipVertical, true, 2, 40, 30},
        {dmToolWindow::kRotateLeft, false, 3, 30, 40},
        {dmToolWindow::kRotateRight, false, 1, 30, 40},
    };
    for (const Case& c : cases) {
        Click(Button(c.command));
        EXPECT_EQ(Transform().IsMirrored(), c.mirrored) << c.command;
        EXPECT_EQ(Transform().GetQuarterTurns(), c.quarterTurns) << c.command;
        EXPECT_EQ(SourceWidth(), c.width) << c.command;
        EXPECT_EQ(SourceHeight(), c.height) << c.command;
        // Each case is undone before the next, so every one starts from the untouched picture.
        ASSERT_TRUE(doc.GetCommandProcessor()->Undo()) << c.command;
        EXPECT_FALSE(Transform().IsMirrored());
        EXPECT_EQ(Transform().GetQuarterTurns(), 0);
    }
}

TEST_F(ToolWindowTest, TheToolsAreARadioPairThatFollowsTheNavigator)
{
    ASSERT_EQ(view->GetSelectionMode(), wxImageNavigator::kModePan);
    EXPECT_TRUE(tools->GetPanTool()->GetValue());
    EXPECT_FALSE(tools->GetSelectionTool()->GetValue());

    PressOn(tools->GetSelectionTool());
    EXPECT_EQ(view->GetSelectionMode(), wxImageNavigator::kModeSelection);
    EXPECT_TRUE(tools->GetSelectionTool()->GetValue());
    EXPECT_FALSE(tools->GetPanTool()->GetValue());

    // The navigator's own change of mode shows on the palette.
    view->SetSelectionMode(wxImageNavigator::kModePan);
    EXPECT_TRUE(tools->GetPanTool()->GetValue());
    EXPECT_FALSE(tools->GetSelectionTool()->GetValue());
    EXPECT_EQ(tools->GetMode(), wxImageNavigator::kModePan);

    // Without a picture the edits are off.
    selection.SetDocs(nullptr);
    gxUpdateViewHint everything(kHintEverything);
    selection.UpdateAllViews(nullptr, &everything);
    EXPECT_FALSE(Button(dmToolWindow::kFlipHorizontal)->IsEnabled());
    EXPECT_FALSE(Button(dmToolWindow::kRotateRight)->IsEnabled());
}

TEST_F(ToolWindowTest, ATogglesStayOnFlagIgnoresAClickWhileOn)
{
    struct Case {
        bool stayOn, startOn;
        bool endOn;
        int clicksSent;
    };
    // A stay-on toggle ignores a press while it is on and sends nothing. In every other case the
    // press flips the toggle and sends one click.
    const Case cases[] = {
        {true, true, true, 0},    // on and told to stay on: nothing changes, nothing is sent
        {true, false, true, 1},   // off: it comes on and says so
        {false, true, false, 1},  // a plain toggle turns off
        {false, false, true, 1},
    };
    for (const Case& c : cases) {
        const wxBitmap picture = DrawToolPicture(ToolPicture::kSelection, false);
        auto* toggle = new dmToggleButton(window.frame, wxID_ANY, picture, picture, c.stayOn);
        toggle->SetValue(c.startOn);
        int heard = 0;
        int heardId = -1;
        toggle->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
            ++heard;
            heardId = event.GetId();
            EXPECT_EQ(event.GetEventObject(), toggle);
        });
        PressOn(toggle);
        EXPECT_EQ(toggle->GetValue(), c.endOn) << c.stayOn << c.startOn;
        EXPECT_EQ(heard, c.clicksSent) << c.stayOn << c.startOn;
        if (heard) {
            // The click event carries id 0 and the toggle as its object.
            EXPECT_EQ(heardId, 0);
        }
        // Each toggle is destroyed before the next case, so each case starts with a fresh button.
        toggle->Destroy();
    }
}
