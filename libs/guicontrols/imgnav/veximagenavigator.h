#pragma once
// The navigator's pixel side: the source it draws from, the picture the
// preview window paints (the view image), the quick drawing of every change,
// and rendering the visible region with the real method on a render thread.
//
// Threads. The GUI thread does everything except RenderPreview and the
// RenderRegion it calls, which run on the render thread. The two meet through
// three flags under named locks (render status, abort, just finished); the
// render-status lock is held while either of the others is taken, never the
// other way round. Geometry, source and images are read by the render thread
// without locks because the GUI thread changes none of them while a render
// thread exists: every change begins with StopRender, which waits for it.
//
// The platform (clock, sleep, the thread itself) comes from the subclass, so
// tests can run all of this with a fake clock and a fake thread.
#include <cstdint>
#include <memory>

#include "guicontrols/imgnav/imagenavigatorbase.h"
#include "guicontrols/imgnav/navsourceimage.h"
#include "vex/geometry.h"
#include "vex/pixelformat.h"
#include "vex/veximage.h"
#include "vex/vexthread.h"

// The layout of the view image: three bytes a pixel, R, G, B.
const vex::PixelFormat& NavigatorFormat();

class VexImageNavigator : public ImageNavigatorBase {
public:
    // Render status.
    enum RenderStatus : int { kRenderIdle = 0, kRendering = 1, kRenderFinished = 2 };
    // ShowRenderedRows' count for "every row".
    static constexpr int kAllRows = -99;

    VexImageNavigator();
    // The most derived class must have stopped the render (StopRender) in
    // its own destructor: the render thread calls its overrides.
    ~VexImageNavigator() override;

    // ---- Source and formats

    // Takes a clone of source (null changes nothing) and the output size (-1:
    // the source's own side). A source whose Load fails is dropped and the
    // navigator is not ready. force: draw the image area anew.
    void SetSource(const dmNavSourceImage* source, int outputWidth, int outputHeight, bool resetView,
                   bool force);
    // The same for an image the caller keeps alive (null: no picture).
    void SetSourceImage(const vex::VexImage* image, int outputWidth, int outputHeight, bool resetView,
                        bool force);
    // Renders into format when it has alpha (shown over the checkerboard),
    // else in the navigator format.
    void SetWorkFormat(const vex::PixelFormat& format);
    const dmNavSourceImage* GetSource() const { return m_source.get(); }
    // Transparent output is blended over the checkerboard (on by default).
    void SetAlphaDisplay(bool on) { m_alphaDisplay = on; }

    // ---- Images (GUI thread)

    const vex::VexImage& GetViewImage() const { return m_viewImage; }
    const vex::VexImage& GetWorkImage() const { return m_workImage; }
    const vex::VexImage& GetRenderedView() const { return m_renderedView; }
    const vex::VexImage& GetOverviewImage() const { return m_overview; }
    const vex::VexImage& GetFramedOverviewImage() const { return m_framedOverview; }
    vex::IntPoint GetRenderOrigin() const { return m_renderOrigin; }

    // ---- Rendering

    // On the render thread: renders the visible region into the work image.
    // fullRender: draw the quick picture first even when the region is the
    // same as last time.
    void RenderPreview(bool fullRender);
    bool IsAbortRequested();
    void SetAbortRequested(bool abort);
    bool IsRendering();
    int GetRenderStatus();
    bool HasRenderThread() const { return m_renderThread != nullptr; }

    // ---- Overrides of the model

    void ShowRenderedRows(int n) override;
    void RebuildOverview(const vex::IntRect& thumbnail) override;
    void DrawOverviewFrame(const vex::IntRect& frame) override;
    void DrawQuickPreview(const vex::FloatRect& source, const vex::IntRect& view, bool full) override;
    void StartRender(const vex::FloatRect& source, const vex::FloatRect& output,
                     const vex::IntRect& view) override;
    void StopRender() override;
    void DeleteRenderThread(std::unique_ptr<vex::VexThread> thread) override = 0;

    // ---- What the platform and the application supply

    // No picture: not ready, checkerboard.
    virtual void ClearSource();
    // The overview box's picture changed.
    virtual void SetOverviewImage(const vex::VexImage* image);
    // The preview's picture changed: paint it now.
    virtual void SetPreviewImage(const vex::VexImage* image);
    virtual void Sleep(unsigned long milliseconds) = 0;
    // Creates and starts a render thread that calls RenderPreview. A thread
    // that could not be started may be returned (it is reaped by StopRender);
    // null when none could be made.
    virtual std::unique_ptr<vex::VexThread> CreateRenderThread() = 0;
    virtual bool IsRenderThreadRunning(const vex::VexThread* thread) = 0;
    // Around every change of the pictures.
    virtual void BeginImageUpdate();
    virtual void EndImageUpdate();
    // On the render thread: renders the output pixels of the region at origin
    // into target, row by row from the top; returns early once
    // IsAbortRequested. The base renders nothing.
    virtual void RenderRegion(dmNavSourceImage* source, vex::VexImage& target, const vex::IntPoint& origin);

protected:
    // Sizes the view image to the view (GUI thread only).
    void EnsureViewImage();
    bool ViewImageFitsView() const;
    bool ShowsAlpha() const { return m_alphaDisplay && m_workImage.GetFormat().HasAlpha(); }
    // Draws a source rectangle into a target rectangle: copied when it is a
    // 1:1 rectangle at whole coordinates, else scaled (nearest pixel).
    void DrawRegion(dmNavSourceImage& source, const vex::FloatRect& sourceRect, vex::VexImage& target,
                    const vex::IntRect& targetRect, bool alpha);

private:
    // Waits until the render thread has no status to hand over.
    void WaitForRenderIdle();

    std::unique_ptr<dmNavSourceImage> m_source;
    vex::VexImage m_overview;
    vex::VexImage m_framedOverview;
    vex::VexImage m_workImage;     // written by the render thread
    vex::VexImage m_renderedView;  // the rendered region: a view of the work image's top left
    vex::IntPoint m_renderOrigin;  // output pixel of the rendered view's (0, 0)
    bool m_alphaDisplay = true;
    vex::VexImage m_viewImage;                  // what the preview window paints
    vex::FloatRect m_lastRendered{0, 0, 0, 0};  // output pixels; width 0: none

    int m_renderStatus = kRenderIdle;  // under m_renderStatusLock
    bool m_abortRequested = false;     // under m_abortLock
    vex::VexThreadLock m_renderStatusLock{"VexImageNavigator::m_renderStatusLock"};
    vex::VexThreadLock m_abortLock{"VexImageNavigator::m_previewAbortFlagLock"};
};
