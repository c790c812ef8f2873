/*
 * Adapts the resize document's SourceImage record to the navigator's dmNavSourceImage interface.
 * Each call forwards to the record, and a null record yields zero size, the wanted format, a
 * failed load or no drawing. ReduceForOverview makes a temporary copy of the whole source, capped
 * on each axis, and DrawWhole uses it when the source does not fit the target.
 */
#include "guicontrols/imgnav/gxnavsourceimage.h"

#include <algorithm>

#include "common/source/sourceimage.h"
#include "vex/veximage.h"

std::unique_ptr<dmNavSourceImage> gxNavSourceImage::Clone() const
{
    // The clone points to the same record; the record is not copied.
    return std::make_unique<gxNavSourceImage>(m_record);
}

bool gxNavSourceImage::IsValid() const
{
    return m_record != nullptr && m_record->HasFile();
}

int gxNavSourceImage::GetWidth() const
{
    return m_record ? int(m_record->GetSize().width) : 0;
}

int gxNavSourceImage::GetHeight() const
{
    return m_record ? int(m_record->GetSize().height) : 0;
}

vex::PixelFormat gxNavSourceImage::GetPixelFormat(const vex::PixelFormat& wanted) const
{
    return m_record ? m_record->GetDisplayFormat(wanted) : wanted;
}

void gxNavSourceImage::CopyRegion(const vex::IntRect& source, vex::VexImage& target, int x, int y,
                                  vex::DrawFlags flags)
{
    if (m_record)
        m_record->Draw(source, target, x, y, flags);
}

void gxNavSourceImage::DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int x, int y, int w,
                                  int h, vex::DrawFlags flags)
{
    if (m_record)
        m_record->DrawScaled(source, target, x, y, w, h, flags);
}

bool gxNavSourceImage::Load()
{
    return m_record != nullptr && m_record->Load(vex::PixelFormat());
}

std::unique_ptr<vex::VexImage> gxNavSourceImage::ReduceForOverview(const vex::PixelFormat& targetFormat)
{
    const int sw = GetWidth();
    const int sh = GetHeight();
    if (!m_record || sw <= 0 || sh <= 0)
        return nullptr;
    const vex::PixelFormat format = GetPixelFormat(targetFormat);
    const vex::FloatRect whole(0.0f, 0.0f, float(sw), float(sh));
    // A reduction happens only when at least one axis passes its limit.
    if (sw > kOverviewMaxWidth || sh > kOverviewMaxHeight) {
        // Each axis is capped on its own, so the aspect ratio can change: 4000 x 600 becomes 1200
        // x 600.
        const int w = std::min(sw, kOverviewMaxWidth);
        const int h = std::min(sh, kOverviewMaxHeight);
        auto reduced = vex::VexImage::New(w, h, format);
        // When New fails, the null image is returned as is.
        if (reduced)
            m_record->DrawScaled(whole, *reduced, 0, 0, w, h, 0);
        return reduced;
    }
    auto copy = vex::VexImage::New(sw, sh, format);
    if (copy)
        m_record->Draw(vex::IntRect(0, 0, sw, sh), *copy, 0, 0, 0);
    return copy;
}

void gxNavSourceImage::DrawWhole(vex::VexImage& target, int x, int y, int w, int h, vex::DrawFlags flags)
{
    const int sw = GetWidth();
    const int sh = GetHeight();
    if (!m_record || sw <= 0 || sh <= 0)
        return;
    // A source that fits on both axes is scaled straight into the target. A source 500 x 900 drawn
    // into 600 x 400 takes the reduction path instead.
    if (sw <= w && sh <= h) {
        m_record->DrawScaled(vex::FloatRect(0.0f, 0.0f, float(sw), float(sh)), target, x, y, w, h, flags);
        return;
    }
    // One reduction through the source's own sampling, then one small
    // scaled drawing: a very large source costs one pass over its rows.
    if (std::unique_ptr<vex::VexImage> reduced = ReduceForOverview(target.GetFormat()))
        reduced->DrawAllScaled(target, x, y, w, h, flags);
}
