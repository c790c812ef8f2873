/*
 * Holds the navigator's pixel state and the flags it shares with the render thread. SetSource and
 * SetWorkFormat call StopRender before they touch the source or the work image. Each flag getter
 * and setter takes that flag's own lock. The platform and update hooks here do nothing, and a
 * subclass supplies them.
 */
#include "guicontrols/imgnav/veximagenavigator.h"

#include <wx/debug.h>

const vex::PixelFormat& NavigatorFormat()
{
    // A function-local static built on the first call; all four images of the constructor start in
    // this format.
    static const vex::PixelFormat format(vex::kPixelRGB8);
    return format;
}

VexImageNavigator::VexImageNavigator()
    : m_overview(NavigatorFormat()), m_framedOverview(NavigatorFormat()), m_workImage(NavigatorFormat()),
      m_viewImage(NavigatorFormat())
{}

VexImageNavigator::~VexImageNavigator()
{
    // Too late to stop cleanly (the subclass is gone), but never leave a
    // thread running over freed images.
    wxASSERT_MSG(!m_renderThread, "the render was not stopped before the navigator went");
    if (m_renderThread) {
        SetAbortRequested(true);
        m_renderThread.reset();
    }
}

void VexImageNavigator::SetSource(const dmNavSourceImage* source, int outputWidth, int outputHeight,
                                  bool resetView, bool force)
{
    // Stopped first, even for a null source, because the render thread reads the source and images
    // without locks.
    StopRender();
    if (source == nullptr)
        return;
    // Example: an output width of -1 with an 800-pixel-wide source gives an output width of 800.
    StoreOutputSize(uint32_t(outputWidth == -1 ? source->GetWidth() : outputWidth),
                    uint32_t(outputHeight == -1 ? source->GetHeight() : outputHeight));
    SetGeometryDirty();
    m_source = source->Clone();

    BeginImageUpdate();
    m_lastRendered.width = 0;
    if (m_source->IsValid()) {
        if (!m_source->Load()) {
            // After a failed Load the navigator has no source and a 0x0 size; EndImageUpdate still
            // closes the BeginImageUpdate above.
            m_source.reset();
            StoreSourceSize(0, 0);
            ResetView();
            EndImageUpdate();
            return;
        }
        StoreSourceSize(uint32_t(m_source->GetWidth()), uint32_t(m_source->GetHeight()));
    } else {
        // A source that is not valid takes the output size as its own.
        uint32_t width = 0, height = 0;
        GetOutputSize(width, height);
        StoreSourceSize(width, height);
    }
    if (resetView)
        ResetView();
    UpdateGeometry(force);
    EndImageUpdate();
}

void VexImageNavigator::SetSourceImage(const vex::VexImage* image, int outputWidth, int outputHeight,
                                       bool resetView, bool force)
{
    // The wrapper lives on the stack; SetSource stores only its Clone.
    const dmNavSourceImage wrapper(image);
    SetSource(&wrapper, outputWidth, outputHeight, resetView, force);
}

void VexImageNavigator::ClearSource()
{
    SetSourceImage(nullptr, 0, 0, true, true);
}

void VexImageNavigator::SetWorkFormat(const vex::PixelFormat& format)
{
    const vex::PixelFormat current = m_workImage.GetFormat();
    if (current.IsEqual(format))
        return;
    // Example: a format without alpha falls back to RGB8, so a work image already in RGB8 is kept
    // and the render is not stopped.
    const vex::PixelFormat wanted = format.HasAlpha() ? format : NavigatorFormat();
    if (current.IsEqual(wanted))
        return;
    // The render thread writes into the work image, and the rendered view
    // points into it: both go only while no render runs.
    StopRender();
    m_workImage = vex::VexImage(wanted);
    m_renderedView = vex::VexImage();
    // Width 0 forces the next render to start afresh, even over an unchanged region.
    m_lastRendered.width = 0;
}

bool VexImageNavigator::IsAbortRequested()
{
    vex::VexLockGuard guard(m_abortLock);
    return m_abortRequested;
}

void VexImageNavigator::SetAbortRequested(bool abort)
{
    vex::VexLockGuard guard(m_abortLock);
    m_abortRequested = abort;
}

int VexImageNavigator::GetRenderStatus()
{
    vex::VexLockGuard guard(m_renderStatusLock);
    return m_renderStatus;
}

bool VexImageNavigator::IsRendering()
{
    // Only kRendering counts; a finished render whose status has not been handed over yet is not
    // rendering.
    return GetRenderStatus() == kRendering;
}

void VexImageNavigator::SetOverviewImage(const vex::VexImage* /*image*/) {}
void VexImageNavigator::SetPreviewImage(const vex::VexImage* /*image*/) {}
void VexImageNavigator::BeginImageUpdate() {}
void VexImageNavigator::EndImageUpdate() {}
void VexImageNavigator::RenderRegion(dmNavSourceImage* /*source*/, vex::VexImage& /*target*/,
                                     const vex::IntPoint& /*origin*/)
{}
