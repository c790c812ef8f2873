#include "common/method/imageaccessorsource.h"

#include "common/source/sourceimage.h"

ImageAccessorSourceImage::ImageAccessorSourceImage(AccessorOwner* owner, FormatEncoder* encoder,
                                                   SourceImage* source)
    : ImageAccessorBase(owner, encoder, source->GetCurrentDisplayFormat()), m_source(source),
      m_displayFormat(source->GetCurrentDisplayFormat())
{
    const OrientedSize size = source->GetSize();
    m_width = int(size.width);
    m_height = int(size.height);
}

void ImageAccessorSourceImage::ReadRowsUnclamped(int x, int y, int width, uint16_t* out, void* /*context*/)
{
    // The whole row is fetched once: the line cache then serves the
    // neighbouring requests of the engine's window without a new fill.
    const uint8_t* row = m_source->GetPixelAddress(0, MirrorRow(y), m_width);
    if (row == nullptr && m_job != nullptr)
        m_job->OnRowReadFailed();  // a picture with black rows is no result
    ReadSpanClamped(x, width, row, m_width, m_displayFormat, out);
}
