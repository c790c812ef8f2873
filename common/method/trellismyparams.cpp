#include "common/method/trellismyparams.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
    // A pixel word holds at most four channels.
    const int channels = std::clamp(std::min(m_channels, int(stride)), 0, 4);
    // This runs on the thread that hands every row on, so the row is widened
    // straight into the mask's stored rows where it can be, the samples the
    // engine does not make are cleared only where there are any, and the
    // common layouts get loops of a fixed shape.
    const std::size_t samples = std::size_t(std::max(width, 0)) * stride;
    std::uint16_t* widened = m_usm->RowToFill(m_dstRect.y + row, width, int(stride * 2));
    if (widened == nullptr) {
        m_destRow.resize(samples);
        widened = m_destRow.data();
    }
    if (std::size_t(channels) < stride)
        std::fill_n(widened, samples, std::uint16_t(0));
    const auto* in = reinterpret_cast<const std::uint8_t*>(pixels);
    std::uint16_t* out = widened;
    auto widen = [&](auto fixedChannels) {
        constexpr int kChannels = decltype(fixedChannels)::value;
        for (int x = 0; x < width; ++x, in += 4, out += stride) {
            for (int c = 0; c < kChannels; ++c)
                out[c] = std::uint16_t(in[c] * 257u);
        }
    };
    switch (channels) {
    case 1: widen(std::integral_constant<int, 1>()); break;
    case 2: widen(std::integral_constant<int, 2>()); break;
    case 3: widen(std::integral_constant<int, 3>()); break;
    case 4: widen(std::integral_constant<int, 4>()); break;
    default: break;
    }
    m_usm->ProcessLine(m_dstRect.y + row, width, widened);
    return !IsAborted();
}

bool MyParams::IsAborted()
{
    return m_job != nullptr && m_job->CheckAbort();
}
