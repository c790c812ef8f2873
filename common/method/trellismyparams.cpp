#include "common/method/trellismyparams.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/method/imageaccessor.h"
#include "common/resizebase/resizebase.h"
#include "common/method/unsharpmask.h"
#include "common/trellis/trellisthreads.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Widens the first pixels of the engine's row, four at a time, into 16-bit
// samples of kChannels per pixel, and answers how many it did. A sample x
// times 257 is the byte x twice, so each output sample is one input byte
// duplicated: byte shuffles do it, with the same samples as the plain loop.
template <int kChannels>
__attribute__((target("avx2"))) int WidenPixelsAvx2(const std::uint8_t* in, std::uint16_t* out, int width)
{
    static_assert(kChannels == 3 || kChannels == 4);
    int x = 0;
    if constexpr (kChannels == 4) {
        for (; x + 4 <= width; x += 4, in += 16, out += 16) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(pixels, pixels));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(pixels, pixels));
        }
    } else {
        // The first eight samples come from bytes 0-2, 4-6 and 8-9 (pixels
        // 0 and 1, red and green of pixel 2), the last four from bytes 10
        // and 12-14; byte 3 of each pixel word is unused.
        const __m128i firstEight = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 4, 4, 5, 5, 6, 6, 8, 8, 9, 9);
        const __m128i lastFour =
            _mm_setr_epi8(10, 10, 12, 12, 13, 13, 14, 14, -1, -1, -1, -1, -1, -1, -1, -1);
        for (; x + 4 <= width; x += 4, in += 16, out += 12) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, firstEight));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi8(pixels, lastFour));
        }
    }
    return x;
}
#endif

}  // namespace

MyParams::MyParams(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
                   const vex::IntRect& dstRect, UnsharpMaskPostProcess* usm, ResizeBase* job)
    : m_srcAccessor(src), m_dstAccessor(dst), m_usm(usm), m_job(job)
{
    m_srcRect = TrellisSourceRect{srcRect.x, srcRect.y, srcRect.width, srcRect.height};
    m_dstRect = TrellisDestRect{dstRect.x, dstRect.y, dstRect.width, dstRect.height};
    m_channels = src->GetWorkingFormat().GetSamplesPerPixel();
    m_sourceStride = src->GetBytesPerPixel() / 2;
    m_destStride = dst->GetBytesPerPixel() / 2;
    m_wideVectors = trellis::UseWideVectors();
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
        int x = 0;
#if defined(__x86_64__) || defined(__i386__)
        // The common layouts, where every sample of a pixel comes from the
        // engine, four pixels at a time; the rest of the row below.
        if constexpr (kChannels >= 3) {
            if (m_wideVectors && stride == std::size_t(kChannels)) {
                x = WidenPixelsAvx2<kChannels>(in, out, width);
                in += std::size_t(x) * 4;
                out += std::size_t(x) * stride;
            }
        }
#endif
        for (; x < width; ++x, in += 4, out += stride) {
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
