// The application's preview view over a resize document: update hints,
// the real render through the preview resizer compared with a plain resize
// in memory, reports of bands, the overview's pre-reduction, going away in
// the middle of a render, and the tooltips of the overview box and the zoom
// choice.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/image.h>
#include <wx/tooltip.h>

#include "../../common/source_test_support.h"
#include "common/document/filterdoc.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocviews.h"
#include "common/document/filterviewhint.h"
#include "common/method/filter.h"
#include "common/method/filtertrellis.h"
#include "common/source/pixelcaches.h"
#include "guicontrols/appbusyhook.h"
#include "guicontrols/imgnav/gximagenavigator.h"
#include "guicontrols/imgnav/gxnavsourceimage.h"
#include "guicontrols/imgnav/navigatorwindows.h"
#include "guicontrols/imgnav/previewresizer.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/previewzoomchoice.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/linebuffer.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "navigator_gui_support.h"
#include "navigator_test_support.h"
#include "support/test_helpers.h"
#include "vex/translate.h"

using navtest::NavigatorFrame;

namespace {

// The view with a clock the test moves.
class TestView : public gxImageNavigator {
public:
    // The 149, 100, nullptr, 0 and empty string are passed through unchanged. Full render is
    // switched off here, the same state the tooltip test expects from CreateImageNavigator.
    explicit TestView(wxWindow* parent) : gxImageNavigator(parent, 149, 100, nullptr, 0, wxString())
    {
        SetFullRender(false);
    }
    // Every time-based decision made inside Poll sees only this counter. It starts at 5000 and
    // moves only when a test adds to it, so waits and delays are fully under the test's control.
    uint32_t GetTimeMs() override { return now; }
    // Counts each image handed to the window, so a test can tell whether a redraw happened. The
    // call is still forwarded so the window really shows the image.
    void SetPreviewImage(const vex::VexImage* image) override
    {
        ++previewImagesSet;
        gxImageNavigator::SetPreviewImage(image);
    }

    // Polls every 100 ms of the fake clock until a render has started and
    // its result has been taken (the thread is real).
    bool RenderToTheEnd()
    {
        // At most 100 polls, which is 10 seconds of fake time, to see a render thread appear. If
        // none does, the call gives up with false.
        bool started = false;
        for (int i = 0; i < 100 && !started; ++i) {
            now += 100;
            Poll();
            started = HasRenderThread();
        }
        if (!started)
            return false;
        // The real thread finishes on its own. Each pump step advances the clock and polls again,
        // so the view can collect the result. The outcome is whatever PumpUntil reports.
        return navtest::PumpUntil([this] {
            now += 100;
            Poll();
            return !HasRenderThread();
        });
    }

    uint32_t now = 5000;
    int previewImagesSet = 0;
};

// A resize of the whole source into memory, the way a test of the jobs does.
class ReferenceJob : public ResizeBase {
public:
    // The target is set at construction, so every row the job produces lands in that caller-owned
    // image. The image must outlive the job because only a reference is kept.
    explicit ReferenceJob(vex::VexImage& target) : ResizeBase(false, false), m_target(target)
    {
        SetTargetImage(&target);
    }
    // Each requested row wraps the target's own row memory, so the resize writes straight into the
    // reference image. m_row is reused, so the returned pointer is only good until the next call.
    LineBuffer* GetLineBuffer(int row) override
    {
        m_row.Init(m_target.GetWidth(), m_target.GetFormat(), m_target.GetRow(row));
        return &m_row;
    }
    // The output format matches the target's, so a row is written in the same layout that the
    // comparison reads back.
    vex::PixelFormat GetOutputFormat() override { return m_target.GetFormat(); }
    void Finish() override {}
    // The remaining hooks do nothing. The result therefore depends only on the document and the
    // rectangles the test sets.
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
    void OnFinished() override {}

private:
    vex::VexImage& m_target;
    LineBuffer m_row;
};

class PreviewViewTest : public ::testing::Test {
protected:
    // Runs once for the suite. The wx PNG handler is added so the end-to-end test can save its PNG
    // source through wxImage.
    static void SetUpTestSuite()
    {
        RegisterCodec(&CreatePngCodec);
        RegisterCodec(&CreateBmpCodec);
        RegisterCodec(&CreateVexImageCodec);
        RegisterMethod(std::make_unique<FilterTrellis>());
        wxImage::AddHandler(new wxPNGHandler);
    }
    // Cleanup runs in the reverse order of setup: caches first, then methods, then codecs.
    static void TearDownTestSuite()
    {
        ReleasePixelCaches();
        UnregisterAllMethods();
        DeleteAllCodecs();
    }
    // Cleared before each test, so no cached pixels carry over from a previous test's files.
    void SetUp() override { ReleasePixelCaches(); }
    void TearDown() override
    {
        // The view goes first so a render it still runs is stopped and joined before the caches it
        // may read are released.
        view.reset();
        ReleasePixelCaches();
    }

    // A document resizing `path` to width x height with the default preset.
    void OpenDocument(const std::string& path, int width, int height)
    {
        // An ASSERT inside this helper only leaves the helper, not the test. A failure here is
        // followed by the caller's own steps on a half-built document.
        ASSERT_TRUE(doc.OpenImage(wxString::FromUTF8(path.c_str()), wxString()));
        doc.SetWidth(width, vex::kUnitPixels);
        doc.SetHeight(height, vex::kUnitPixels);
        std::unique_ptr<Filter> method = CreateMethod(-1);
        ASSERT_TRUE(method);
        doc.SetMethod(*method);
    }

    // The view bound to a selection of the document, shown and updated.
    void ShowView()
    {
        // The selection holds exactly one document, the case in which the view is ready and its
        // panel is enabled.
        auto list = std::make_unique<vex::DynList<FilterDoc>>();
        list->Add(&doc);
        selection.SetDocs(std::move(list));
        view = std::make_unique<TestView>(window.frame);
        window.Show(*view);
        // The view is attached after being shown. The full-hint update then gives it its first
        // geometry and source.
        AttachViewToDocument(view.get(), &selection);
        gxUpdateViewHint everything(kHintEverything);
        selection.UpdateAllViews(nullptr, &everything);
    }

    void Update(int flags)
    {
        gxUpdateViewHint hint(flags);
        // Flags of 0 send no hint at all rather than an empty one. That is the path the
        // settings-change case below takes.
        selection.UpdateAllViews(nullptr, flags ? &hint : nullptr);
    }

    // Members are destroyed in reverse order: view, selection, document, window, loop and last the
    // temp dir holding the source files.
    testing_support::TempDir dir;
    navtest::ActiveLoop loop;
    NavigatorFrame window{wxSize(300, 240)};
    FilterDoc doc;
    gxFilterDocSelection selection;
    std::unique_ptr<TestView> view;
};

}  // namespace

TEST_F(PreviewViewTest, UpdateHintsSteerTheView)
{
    const std::string path = dir.file("source.bmp");
    sourcetest::WriteBmp24(path, 40, 30, sourcetest::UniqueColour);
    OpenDocument(path, 80, 60);
    ShowView();
    uint32_t w = 0, h = 0;
    view->GetOutputSize(w, h);
    EXPECT_EQ(w, 80u);
    ASSERT_TRUE(view->IsReady());
    ASSERT_TRUE(view->GetPanel()->IsEnabled());

    // 0x40000: stop a running render, and nothing else.
    ASSERT_TRUE(view->RenderToTheEnd());
    // After the first render has ended, a change plus two polls spanning 1000 ms of fake time must
    // bring up a fresh render thread.
    view->MarkChanged();
    view->now += 100;
    view->Poll();
    view->now += 900;
    view->Poll();
    ASSERT_TRUE(view->HasRenderThread());
    // Remembered so the stop hint can be shown to cost no redraw.
    const int drawn = view->previewImagesSet;
    Update(kHintStopRender);
    EXPECT_FALSE(view->HasRenderThread());
    EXPECT_FALSE(view->IsChangePending());
    EXPECT_EQ(view->previewImagesSet, drawn) << "nothing redrawn";

    // 4: the document's new output size.
    doc.SetWidth(120, vex::kUnitPixels);
    doc.SetHeight(90, vex::kUnitPixels);
    Update(kHintOutputSizeChanged);
    view->GetOutputSize(w, h);
    EXPECT_EQ(w, 120u);
    EXPECT_EQ(h, 90u);
    EXPECT_TRUE(view->IsChangePending());

    // No flags (settings changed): the same geometry, a render scheduled.
    view->StopRender();
    const int before = view->previewImagesSet;
    Update(0);
    EXPECT_TRUE(view->IsChangePending());
    EXPECT_EQ(view->previewImagesSet, before) << "no redraw for a settings change";

    // 2: the source anew (a turn swaps the sides).
    doc.RotateRight(nullptr);
    Update(kHintSourceChanged);
    uint32_t sw = 0, sh = 0;
    view->GetSourceSize(sw, sh);
    EXPECT_EQ(sw, 30u);
    EXPECT_EQ(sh, 40u);
    EXPECT_GT(view->previewImagesSet, before);
}

TEST_F(PreviewViewTest, TheDocumentsCropRectangleIsShownAsTheSelection)
{
    const std::string path = dir.file("source.bmp");
    sourcetest::WriteBmp24(path, 40, 30, sourcetest::UniqueColour);
    OpenDocument(path, 80, 60);
    ShowView();
    struct Case {
        int hint;
        vex::SelectionRect crop;
        bool shown;
        vex::FloatRect selection;  // source pixels
    };
    // Both hints carry the crop across. Worked relative case on the 40 x 30 picture: x 0.25*40 =
    // 10, y 0.5*30 = 15, width 0.5*40 = 20, height 0.25*30 = 7.5. An empty crop leaves no
    // selection.
    const Case cases[] = {
        {kHintSourceChanged, vex::SelectionRect::FromPixels(vex::FloatRect(10, 5, 20, 15)), true,
         vex::FloatRect(10, 5, 20, 15)},
        {kHintOutputSizeChanged, vex::SelectionRect::FromPixels(vex::FloatRect(1, 2, 3, 4)), true,
         vex::FloatRect(1, 2, 3, 4)},
        // A relative rectangle is taken against the picture.
        {kHintSourceChanged, vex::SelectionRect::FromRelative(vex::FloatRect(0.25f, 0.5f, 0.5f, 0.25f)), true,
         vex::FloatRect(10, 15, 20, 7.5f)},
        {kHintOutputSizeChanged, vex::SelectionRect::EmptyInPixels(), false, vex::FloatRect()},
    };
    for (const Case& c : cases) {
        // Each case builds on the document left by the one before. Only the crop changes between
        // them.
        doc.SetCropRect(c.crop);
        Update(c.hint);
        PreviewWindow& preview = *view->GetPreviewWindow();
        ASSERT_EQ(preview.HasSelection(), c.shown) << "hint " << c.hint;
        if (c.shown) {
            EXPECT_EQ(preview.GetSelection().Rect(), c.selection) << "hint " << c.hint;
        }
    }
}

TEST_F(PreviewViewTest, NoSingleDocumentShowsNothingAndDisablesThePanel)
{
    const std::string path = dir.file("source.bmp");
    sourcetest::WriteBmp24(path, 40, 30, sourcetest::UniqueColour);
    OpenDocument(path, 80, 60);
    ShowView();
    ASSERT_TRUE(view->IsReady());

    // Two documents in the selection count as no single document. The view is not ready and its
    // panel is disabled.
    FilterDoc other;
    auto two = std::make_unique<vex::DynList<FilterDoc>>();
    two->Add(&doc);
    two->Add(&other);
    selection.SetDocs(std::move(two));
    Update(kHintEverything);
    EXPECT_FALSE(view->IsReady());
    EXPECT_FALSE(view->GetPanel()->IsEnabled());

    // A null list leaves the view with no document at all.
    selection.SetDocs(nullptr);
    Update(kHintEverything);
    EXPECT_FALSE(view->IsReady());
    EXPECT_EQ(view->GetFilterDoc(), nullptr);
}

namespace {

struct SourceCase {
    const char* name;
    bool png;  // PNG decodes as R, G, B; BMP as B, G, R
};

class PreviewEndToEndTest : public PreviewViewTest, public ::testing::WithParamInterface<SourceCase> {};

}  // namespace

TEST_P(PreviewEndToEndTest, ViewShowsExactlyWhatAResizeInMemoryGives)
{
    const SourceCase& c = GetParam();
    std::string path;
    // Channel values stay within a byte. x*30 reaches 210, y*40 reaches 200 and 200 - x*20 falls
    // to 60, so the uint8_t casts never wrap.
    if (c.png) {
        path = dir.file("source.png");
        wxImage image(8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                image.SetRGB(x, y, uint8_t(x * 30), uint8_t(y * 40), uint8_t(200 - x * 20));
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    } else {
        path = dir.file("source.bmp");
        sourcetest::WriteBmp24(path, 8, 6, sourcetest::UniqueColour);
    }
    // An 8 x 6 source enlarged four times to 32 x 24.
    OpenDocument(path, 32, 24);
    ShowView();
    ASSERT_TRUE(view->RenderToTheEnd());

    // The whole 32 x 24 output is visible, centred in the view.
    const vex::IntRect area = ToIntRect(view->GetVisibleRect(kSpaceView));
    ASSERT_EQ(area.width, 32);
    ASSERT_EQ(area.height, 24);

    // The same document and method are resized in memory over the full source and the full output.
    // This gives the bytes the view must show.
    vex::VexImage reference(32, 24, NavigatorFormat());
    ReferenceJob job(reference);
    job.SetSourceRect(vex::FloatRect(0, 0, 8, 6));
    job.SetDestRect(vex::IntRect(0, 0, 32, 24));
    job.Start(&doc, nullptr);
    ASSERT_TRUE(job.GetResult());

    const vex::VexImage& shown = view->GetViewImage();
    // Compares 32 * 3 bytes per row, which assumes three bytes per pixel in NavigatorFormat. The
    // first mismatching row stops the test.
    for (int y = 0; y < 24; ++y)
        ASSERT_EQ(std::memcmp(navtest::PixelAt(shown, area.x, area.y + y), reference.GetRow(y), 32 * 3), 0)
            << c.name << " row " << y;
}

// The lambda names the two instances bgr and rgb after the case names.
INSTANTIATE_TEST_SUITE_P(Sources, PreviewEndToEndTest,
                         ::testing::Values(SourceCase{"bgr", false}, SourceCase{"rgb", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewViewTest, RenderNeverCopiesTheSourceDescription)
{
    const std::string path = dir.file("source.bmp");
    sourcetest::WriteBmp24(path, 16, 12, sourcetest::UniqueColour);
    OpenDocument(path, 32, 24);
    ShowView();
    // After opening, only the header of the source has been read. The render must leave that
    // shared record as it found it.
    ASSERT_FALSE(doc.GetSourceImage().IsComplete()) << "only the header was read";
    ASSERT_TRUE(view->RenderToTheEnd());
    EXPECT_FALSE(doc.GetSourceImage().IsComplete())
        << "the render read the full description into the shared record";
}

TEST_F(PreviewViewTest, DestroyedWhileASlowRenderRuns)
{
    const std::string path = dir.file("big.bmp");
    // 400 x 300 enlarged to 2400 x 1800, so the render is still running when the view is
    // destroyed.
    sourcetest::WriteBmp24(path, 400, 300, sourcetest::UniqueColour);
    OpenDocument(path, 2400, 1800);
    ShowView();
    int busy = 0;
    // The hook sums the busy-level changes. The sum must be back to 0 after the view is gone.
    app_busy::SetBusyLevelHook([&busy](int delta) { busy += delta; });
    view->now += 100;
    view->Poll();
    view->now += 900;
    view->Poll();
    ASSERT_TRUE(view->HasRenderThread());
    ASSERT_NE(view->GetPreviewResizer(), nullptr);
    navtest::PumpFor(30);  // let it get under way
    view.reset();          // stops, joins, deletes the resizer and its timer
    EXPECT_EQ(busy, 0);
    app_busy::SetBusyLevelHook(nullptr);
    // Pumps long enough for any leftover timer tick to fire after the resizer is gone.
    navtest::PumpFor(300);  // a timer tick after the resizer went must find nothing
}

TEST_F(PreviewViewTest, StoppingRaisesTheBusyLevelMeanwhile)
{
    const std::string path = dir.file("source.bmp");
    sourcetest::WriteBmp24(path, 40, 30, sourcetest::UniqueColour);
    OpenDocument(path, 80, 60);
    ShowView();
    std::vector<int> levels;
    int busy = 0;
    // Records the level after each change. A stop must raise it to 1 and then drop it back to 0.
    app_busy::SetBusyLevelHook([&](int delta) {
        busy += delta;
        levels.push_back(busy);
    });
    view->StopRender();
    app_busy::SetBusyLevelHook(nullptr);
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
}

TEST_F(PreviewViewTest, BandsAreReportedInStepsOfMoreThan24Rows)
{
    navtest::TestNavigator owner;
    struct Case {
        uint32_t rows;
        float advance;
        bool report;
    };
    // Reading the advance as a share of the rows: 0.5 of 48 is exactly 24 rows, which is not
    // reported, while 0.51 of 48 is 24.48, which is. Likewise 0.024 of 1000 is 24 rows and 0.025
    // of 1000 is 25.
    const Case cases[] = {
        {48, 0.5f, false},
        {48, 0.51f, true},
        {1000, 0.024f, false},
        {1000, 0.025f, true},
    };
    for (const Case& c : cases) {
        // A fresh resizer per case, so each starts with nothing remembered.
        PreviewResizer job(owner, nullptr);
        vex::VexImage target(4, int(c.rows), NavigatorFormat());
        job.Setup(c.rows, nullptr, &target, vex::FloatRect(0, 0, 1, 1), vex::IntRect(0, 0, 4, int(c.rows)));
        EXPECT_TRUE(job.ShouldReport(0.0f)) << "nothing remembered yet: always";
        job.OnProgress(0.01f, 0.0f);  // remembers a fraction done
        EXPECT_EQ(job.ShouldReport(c.advance), c.report) << c.rows << " rows, advance " << c.advance;
    }
}

TEST_F(PreviewViewTest, OverviewOfAVeryWideSourceIsReducedFirst)
{
    struct Case {
        int w, h, wantW, wantH;
    };
    // A very wide source is reduced in width only, a 900 x 700 one is left as it is, and a tall
    // one is reduced in height only. In each case the other side keeps its size.
    const Case cases[] = {{5000, 600, 1200, 600}, {900, 700, 900, 700}, {300, 2000, 300, 800}};
    for (const Case& c : cases) {
        const std::string path = dir.file("wide.bmp");
        sourcetest::WriteBmp24(path, c.w, c.h, sourcetest::UniqueColour);
        FilterDoc wide;
        ASSERT_TRUE(wide.OpenImage(wxString::FromUTF8(path.c_str()), wxString()));
        // Wraps the document's source image. Load must succeed before the reduction is asked for.
        gxNavSourceImage source(&wide.GetSourceImage());
        ASSERT_TRUE(source.Load());
        std::unique_ptr<vex::VexImage> reduced = source.ReduceForOverview(NavigatorFormat());
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reduced->GetWidth(), c.wantW);
        EXPECT_EQ(reduced->GetHeight(), c.wantH);
        // Released between cases, because the next case rewrites the same file name.
        ReleasePixelCaches();
    }
}

namespace {

// Makes a language the interface language while it lives; English again after.
struct InterfaceLanguage {
    explicit InterfaceLanguage(int language) { vex::SetLanguage(language); }
    ~InterfaceLanguage() { vex::SetLanguage(0); }
    // Copying is deleted so exactly one object restores the language for each one that set it.
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

}  // namespace

TEST(NavigatorTooltipsTest, OverviewBoxAndZoomChoiceSayWhatTheyDoInTheInterfaceLanguage)
{
    navtest::ActiveLoop loop;
    const struct {
        const char* code;
        const char* box;
        const char* zoom;
    } cases[] = {
        {"en_GB", "Use the navigation box to preview different parts of the image",
         "Sets preview zooming level"},
        {"de_DE",
         "Verwenden Sie das Navigationsfeld, um verschiedene Teile des Bildes in der Vorschau anzuzeigen",
         "Legt die Zoomstufe der Vorschau fest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The language stays active while the navigator below is built, so its tooltips are made
        // in that language.
        const InterfaceLanguage language(vex::FindLanguage(c.code, false));
        NavigatorFrame window{wxSize(300, 240)};
        // Built with the overview box and status text, so both the navigation window and the zoom
        // choice exist.
        const std::unique_ptr<gxImageNavigator> navigator =
            CreateImageNavigator(window.frame, 149, 100, nullptr,
                                 wxImageNavigator::kWithOverviewBox | wxImageNavigator::kWithStatusText);
        window.Show(*navigator);
        ASSERT_NE(navigator->GetNavigationWindow(), nullptr);
        ASSERT_NE(navigator->GetZoomChoice(), nullptr);
        EXPECT_EQ(navigator->GetNavigationWindow()->GetToolTipText(), wxString::FromUTF8(c.box));
        EXPECT_EQ(navigator->GetZoomChoice()->GetToolTipText(), wxString::FromUTF8(c.zoom));
        EXPECT_FALSE(navigator->GetFullRender());
    }
}

// The size pages' navigator has neither window, and none of its windows
// gets a tooltip in their place.
TEST(NavigatorTooltipsTest, WithoutBoxAndZoomChoiceNoWindowHasATooltip)
{
    navtest::ActiveLoop loop;
    NavigatorFrame window{wxSize(300, 240)};
    const std::unique_ptr<gxImageNavigator> navigator = CreateImageNavigator(window.frame, 149, 100, nullptr);
    window.Show(*navigator);
    EXPECT_EQ(navigator->GetNavigationWindow(), nullptr);
    EXPECT_EQ(navigator->GetZoomChoice(), nullptr);
    // Covers the frame, the panel, the preview and both bars, so a tooltip moved onto any of them
    // would fail.
    const wxWindow* windows[] = {window.frame, navigator->GetPanel(), navigator->GetPreviewWindow(),
                                 navigator->GetHorizontalBar(), navigator->GetVerticalBar()};
    for (const wxWindow* shown : windows)
        EXPECT_EQ(shown->GetToolTip(), nullptr) << shown->GetName();
}
