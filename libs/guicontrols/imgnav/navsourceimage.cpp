/*
 * Forwards each size query and drawing call to the wrapped VexImage; with no image the sizes are
 * 0, the format is the wanted one and drawing does nothing.
 */
#include "guicontrols/imgnav/navsourceimage.h"

#include "vex/veximage.h"

std::unique_ptr<dmNavSourceImage> dmNavSourceImage::Clone() const
{
    return std::make_unique<dmNavSourceImage>(m_image);
}

bool dmNavSourceImage::IsValid() const
{
    // An image with zero width counts as invalid; the height is not checked.
    return m_image != nullptr && m_image->GetWidth() != 0;
}

int dmNavSourceImage::GetWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}

int dmNavSourceImage::GetHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

vex::PixelFormat dmNavSourceImage::GetPixelFormat(const vex::PixelFormat& wanted) const
{
    // With no image the caller's wanted format comes back unchanged.
    return m_image ? m_image->GetFormat() : wanted;
}

void dmNavSourceImage::CopyRegion(const vex::IntRect& source, vex::VexImage& target, int x, int y,
                                  vex::DrawFlags flags)
{
    if (m_image)
        m_image->BlitRect(source, target, x, y, flags);
}

void dmNavSourceImage::DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int x, int y, int w,
                                  int h, vex::DrawFlags flags)
{
    if (m_image)
        m_image->DrawScaled(source, target, x, y, w, h, flags);
}

void dmNavSourceImage::DrawWhole(vex::VexImage& target, int x, int y, int w, int h, vex::DrawFlags flags)
{
    if (m_image)
        m_image->DrawAllScaled(target, x, y, w, h, flags);
}

bool dmNavSourceImage::Load()
{
    // Nothing to load: the pixels are the wrapped image's.
    return true;
}

void dmNavSourceImage::CopyWhole(vex::VexImage& target, int x, int y, vex::DrawFlags flags)
{
    // Goes through the virtual CopyRegion, so a subclass's override does the copy; with no image
    // the rectangle is 0 by 0.
    CopyRegion(vex::IntRect(0, 0, GetWidth(), GetHeight()), target, x, y, flags);
}
