// The overview box's picture: the whole source inside the thumbnail rectangle
// over the checkerboard, and a frame around the part the view shows. Only a
// navigator with an overview box has a box size; without one both images
// stay empty.
#include <algorithm>

#include "guicontrols/imgnav/checkerboard.h"
#include "guicontrols/imgnav/veximagenavigator.h"

namespace {

constexpr int kMinFrameSide = 5;
constexpr uint32_t kFrameOuter = 0xFF000000;  // black
constexpr uint32_t kFrameInner = 0xFFFFFFFF;  // white

void SizeTo(vex::VexImage& image, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        image.Reset();
    else
        image.SetSize(int(width), int(height));
}

}  // namespace

void VexImageNavigator::RebuildOverview(const vex::IntRect& thumbnail)
{
    uint32_t width = 0, height = 0;
    GetOverviewSize(width, height);
    SizeTo(m_overview, width, height);
    SizeTo(m_framedOverview, width, height);
    FillCheckerAll(m_overview);
    BeginImageUpdate();
    uint32_t sourceWidth = 0, sourceHeight = 0;
    GetSourceSize(sourceWidth, sourceHeight);
    if (m_source && m_overview.HasPixels() && thumbnail.width > 0 && thumbnail.height > 0 &&
        sourceWidth != 0 && sourceHeight != 0) {
        if (uint32_t(thumbnail.width) == sourceWidth && uint32_t(thumbnail.height) == sourceHeight)
            m_source->CopyWhole(m_overview, thumbnail.x, thumbnail.y, vex::kDrawSourceAlpha);
        else
            m_source->DrawWhole(m_overview, thumbnail.x, thumbnail.y, thumbnail.width, thumbnail.height,
                                vex::kDrawSourceAlpha);
    }
    EndImageUpdate();
}

void VexImageNavigator::DrawOverviewFrame(const vex::IntRect& frame)
{
    if (!m_source || !m_source->IsValid() || !m_overview.HasPixels()) {
        SetOverviewImage(&m_overview);
        return;
    }
    m_framedOverview.Copy(m_overview);
    const int w = std::max(frame.width, kMinFrameSide);
    const int h = std::max(frame.height, kMinFrameSide);
    m_framedOverview.DrawRect(frame.x - 1, frame.y - 1, w + 2, h + 2, kFrameOuter, 0);
    m_framedOverview.DrawRect(frame.x, frame.y, w, h, kFrameInner, 0);
    SetOverviewImage(&m_framedOverview);
}
