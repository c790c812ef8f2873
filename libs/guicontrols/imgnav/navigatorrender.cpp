// Rendering the visible region with the real method on the render thread,
// and handing the result to the GUI thread band by band.
#include <algorithm>
#include <cmath>

#include <wx/debug.h>

#include "common/document/previewstopguard.h"
#include "guicontrols/imgnav/checkerboard.h"
#include "guicontrols/imgnav/veximagenavigator.h"

namespace {

constexpr unsigned long kStopPollMs = 50;
// The work image is kept while the region stays within this factor of it.
constexpr int kWorkImageSlack = 8;

bool Fits(int needed, int have)
{
    return needed <= have && have <= kWorkImageSlack * needed;
}

}  // namespace

void VexImageNavigator::StartRender(const vex::FloatRect& /*source*/, const vex::FloatRect& /*output*/,
                                    const vex::IntRect& /*view*/)
{
    if (!IsReady())
        return;
    StopRender();  // at most one render thread
    SetAbortRequested(false);
    {
        vex::VexLockGuard guard(m_renderStatusLock);
        m_renderStatus = kRendering;
    }
    m_renderThread = CreateRenderThread();
    if (!m_renderThread) {
        vex::VexLockGuard guard(m_renderStatusLock);
        m_renderStatus = kRenderIdle;
    }
}

void VexImageNavigator::WaitForRenderIdle()
{
    for (;;) {
        SetAbortRequested(true);
        // Asked before the status is read: a thread that is not running now
        // cannot change the status any more.
        const bool running = IsRenderThreadRunning(m_renderThread.get());
        {
            vex::VexLockGuard guard(m_renderStatusLock);
            if (m_renderStatus == kRenderFinished) {
                // The finished result is given up here, so the next Poll
                // must not take it for a result to show (and then drop the
                // change that made us stop).
                m_renderStatus = kRenderIdle;
                SetJustFinished(false);
            } else if (m_renderStatus == kRendering && !running) {
                // The thread never started (or ended without a word): no
                // one else will ever leave this status.
                m_renderStatus = kRenderIdle;
            }
            if (m_renderStatus == kRenderIdle)
                return;
        }
        Sleep(kStopPollMs);
    }
}

void VexImageNavigator::StopRender()
{
    m_changePending = false;
    // Re-entry (from a hook called while we wait) returns at once.
    if (!m_renderThread || preview_guard::IsStopping())
        return;
    preview_guard::StoppingScope stopping;
    SetAbortRequested(true);
    WaitForRenderIdle();
    while (IsRenderThreadRunning(m_renderThread.get()))
        Sleep(kStopPollMs);
    DeleteRenderThread(std::move(m_renderThread));
}

void VexImageNavigator::RenderPreview(bool fullRender)
{
    // The quick drawing of the change that led here sized the view image;
    // resizing it here would race with the window painting it.
    wxASSERT_MSG(ViewImageFitsView(), "the view image must be sized before a render");
    bool full = fullRender || !ViewImageFitsView();

    const vex::FloatRect visible = GetVisibleRect(kSpaceOutput);
    if (!(visible == m_lastRendered))
        full = true;
    m_lastRendered = visible;

    uint32_t outputWidth = 0, outputHeight = 0;
    GetOutputSize(outputWidth, outputHeight);
    const int x0 = std::max(int(std::floor(visible.x)), 0);
    const int y0 = std::max(int(std::floor(visible.y)), 0);
    const int w = std::min(int(std::ceil(visible.x + visible.width)), int(outputWidth)) - x0;
    const int h = std::min(int(std::ceil(visible.y + visible.height)), int(outputHeight)) - y0;

    if (w > 0 && h > 0) {
        if (!Fits(w, m_workImage.GetWidth()) || !Fits(h, m_workImage.GetHeight())) {
            m_workImage.SetSize(w, h);
            full = true;
        }
        if (m_renderedView.GetWidth() != w || m_renderedView.GetHeight() != h)
            full = true;
        if (m_workImage.HasPixels())
            m_renderedView.ViewRect(m_workImage, 0, 0, w, h);
        else
            m_renderedView = vex::VexImage();  // no memory: nothing to render into
        m_renderOrigin = vex::IntPoint(x0, y0);

        if (m_renderedView.HasPixels()) {
            BeginImageUpdate();
            if (full && m_source) {
                // A quick first picture while the real rows are computed.
                const vex::FloatRect region = ConvertRect(
                    vex::FloatRect(float(x0), float(y0), float(w), float(h)), kSpaceOutput, kSpaceSource);
                DrawRegion(*m_source, region, m_renderedView, vex::IntRect(0, 0, w, h), false);
            }
            RenderRegion(m_source.get(), m_renderedView, m_renderOrigin);
            EndImageUpdate();
        }
    }

    vex::VexLockGuard guard(m_renderStatusLock);
    if (IsAbortRequested()) {
        m_renderStatus = kRenderIdle;
    } else {
        m_renderStatus = kRenderFinished;
        SetJustFinished(true);
    }
}

void VexImageNavigator::ShowRenderedRows(int n)
{
    const int bandWidth = m_renderedView.GetWidth();
    if ((n < 1 && n != kAllRows) || IsAbortRequested() || bandWidth < 1 || !m_viewImage.HasPixels()) {
        Sleep(0);
        return;
    }
    vex::FloatRect r = GetVisibleRect(kSpaceOutput);
    if (n != kAllRows) {
        const int rows = std::min(n, m_renderedView.GetHeight());
        vex::FloatRect band(float(m_renderOrigin.x), float(m_renderOrigin.y), float(bandWidth), float(rows));
        band.Intersect(r);
        r = band;
    }
    const vex::IntRect v = ToIntRect(ConvertRect(r, kSpaceOutput, kSpaceView));
    r.x -= float(m_renderOrigin.x);
    r.y -= float(m_renderOrigin.y);
    if (r.width > 0 && r.height > 0) {
        if (ShowsAlpha())
            FillChecker(m_viewImage, v);
        dmNavSourceImage rendered(&m_renderedView);
        DrawRegion(rendered, r, m_viewImage, v, m_alphaDisplay);
        SetPreviewImage(&m_viewImage);
    }
    Sleep(0);
}
