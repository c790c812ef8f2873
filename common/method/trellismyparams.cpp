#include "common/method/trellismyparams.h"

#include <algorithm>
#include <cstring>

#include "common/method/imageaccessor.h"
#include "common/resizebase/resizebase.h"
#include "common/method/unsharpmask.h"

MyParams::MyParams(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
                   const vex::IntRect& dstRect, UnsharpMaskPostProcess* usm, ResizeBase* job)
    : m_srcAccessor(src), m_dstAccessor(dst), m_usm(usm), m_job(job)
{
    m_srcRect = TrellisSourceRect{srcRect.x, srcRect.y, srcRect.width, srcRect.height};
    m_dstRect = TrellisDestRect{dstRect.x, dstRect.y, dstRect.width, dstRect.height};
    m_channels = src->GetWorkingFormat().GetSamplesPerPixel();
    m_sourceStride = src->GetBytesPerPixel() / 2;
    m_destStride = dst->GetBytesPerPixel() / 2;
}

void MyParams::SetSourceWindow(int x0, int y0, int width, int rows)
{
    m_windowX0 = x0;
    m_windowY0 = y0;
    m_windowWidth = width;
    m_windowRows = rows;
}

bool MyParams::GetSourceRow(int i, std::uint8_t* out)
{
    const int width = m_windowWidth;
    if (width <= 0)
        return !IsAborted();
    // The engine asks for rows around the source rectangle; rows outside the
    // image repeat its edge, while rows outside the rectangle but inside the
    // image are real picture.
    const int lastRow = std::max(m_srcAccessor->GetHeight() - 1, 0);
    const long long wanted = static_cast<long long>(m_windowY0) + i;
    const int row = int(std::clamp<long long>(wanted, 0, lastRow));

    const std::size_t stride = std::size_t(m_sourceStride);
    m_sourceRow.resize(std::size_t(width) * stride);
    m_srcAccessor->ReadRows(m_windowX0, row, width, m_sourceRow.data(), nullptr);

    const std::uint16_t* in = m_sourceRow.data();
    const int channels = std::min(m_channels, 4);
    std::memset(out, 0, std::size_t(width) * 4);
    for (int x = 0; x < width; ++x, in += stride, out += 4) {
        for (int c = 0; c < channels; ++c)
            out[c] = std::uint8_t(in[c] >> 8);
    }
    return !IsAborted();
}

bool MyParams::PutRow(int row, const std::uint32_t* pixels)
{
    const int width = m_dstRect.width;
    m_outputProgress = m_dstRect.height > 0 ? float(row) / float(m_dstRect.height) : 0.0f;

    const std::size_t stride = std::size_t(m_destStride);
    m_destRow.assign(std::size_t(width) * stride, 0);
    const int channels = std::min(m_channels, int(stride));
    const auto* in = reinterpret_cast<const std::uint8_t*>(pixels);
    std::uint16_t* out = m_destRow.data();
    for (int x = 0; x < width; ++x, in += 4, out += stride) {
        for (int c = 0; c < channels; ++c)
            out[c] = std::uint16_t(in[c] * 257u);
    }
    m_usm->ProcessLine(m_dstRect.y + row, width, m_destRow.data());
    return !IsAborted();
}

bool MyParams::IsAborted()
{
    return m_job != nullptr && m_job->CheckAbort();
}
