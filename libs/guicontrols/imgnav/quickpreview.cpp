// Every change of the geometry is shown at once: the visible part of the
// source, drawn with the cheapest sampling, and the checkerboard around it.
// The render later paints over the image area with the same DrawRegion.
#include <cmath>

#include "guicontrols/imgnav/checkerboard.h"
#include "guicontrols/imgnav/veximagenavigator.h"

namespace {

constexpr float kWholeTolerance = 0.000001f;

bool Near(float a, float b)
{
    return std::fabs(a - b) < kWholeTolerance;
}

}  // namespace

bool VexImageNavigator::ViewImageFitsView() const
{
    uint32_t width = 0, height = 0;
    GetViewSize(width, height);
    return uint32_t(m_viewImage.GetWidth()) == width && uint32_t(m_viewImage.GetHeight()) == height;
}

void VexImageNavigator::EnsureViewImage()
{
    if (ViewImageFitsView())
        return;
    uint32_t width = 0, height = 0;
    GetViewSize(width, height);
    if (width == 0 || height == 0)
        m_viewImage.Reset();
    else
        m_viewImage.SetSize(int(width), int(height));
    m_lastRendered.width = 0;
}

void VexImageNavigator::DrawRegion(dmNavSourceImage& source, const vex::FloatRect& sourceRect,
                                   vex::VexImage& target, const vex::IntRect& targetRect, bool alpha)
{
    const vex::DrawFlags flags = alpha && m_workImage.GetFormat().HasAlpha() ? vex::kDrawSourceAlpha : 0;
    const float wholeX = std::trunc(sourceRect.x + 0.5f);
    const float wholeY = std::trunc(sourceRect.y + 0.5f);
    const bool oneToOne = Near(float(targetRect.width), sourceRect.width) &&
                          Near(float(targetRect.height), sourceRect.height) && Near(sourceRect.x, wholeX) &&
                          Near(sourceRect.y, wholeY);
    if (oneToOne) {
        source.CopyRegion(vex::IntRect(int(wholeX), int(wholeY), targetRect.width, targetRect.height), target,
                          targetRect.x, targetRect.y, flags);
    } else {
        source.DrawScaled(sourceRect, target, targetRect.x, targetRect.y, targetRect.width, targetRect.height,
                          flags);
    }
}

void VexImageNavigator::DrawQuickPreview(const vex::FloatRect& source, const vex::IntRect& view, bool full)
{
    EnsureViewImage();
    BeginImageUpdate();
    if (view.width <= 0 || view.height <= 0 || !m_source || !m_source->IsValid()) {
        FillCheckerAll(m_viewImage);
    } else {
        // Transparent output is drawn over the checkerboard, so the whole
        // view gets it when the image area is drawn anew. A partial redraw
        // keeps the image area as it is (the rendered rows), so only the
        // bands around it are filled.
        if (full && ShowsAlpha())
            FillCheckerAll(m_viewImage);
        else
            FillCheckerAround(m_viewImage, view);
        if (full)
            DrawRegion(*m_source, source, m_viewImage, view, m_alphaDisplay);
    }
    EndImageUpdate();
    if (m_viewImage.GetWidth() != 0 && m_viewImage.GetHeight() != 0)
        SetPreviewImage(&m_viewImage);
}
