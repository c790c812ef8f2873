#include "vex/pixelconvertrows.h"

#include <algorithm>
#include <cstring>

#include "vex/veximage.h"

namespace vex::detail {

namespace {

// How one destination pixel is laid out: sample order and what goes into a
// fourth sample, if there is one. The fourth value copies what the
// pixel-by-pixel path writes there, which is not always "opaque": an ignored
// sample reached through 16-bit channels comes out as 0.
enum class Order { kRGB, kBGR };
constexpr int kNoFourth = -1;

template <typename T> T LoadSample(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T> void StoreSample(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// One channel of CMYK to RGB: full scale less ink less black, never below 0.
template <typename In> int InkToChannel(int ink, int black)
{
    constexpr int kFull = sizeof(In) == 1 ? 255 : 65535;
    return std::max(0, kFull - ink - black);
}

// 8 -> 16 bits repeats the byte; 16 -> 8 keeps the high byte.
template <typename In, typename Out> Out ToDepth(int v)
{
    if constexpr (sizeof(In) == sizeof(Out))
        return static_cast<Out>(v);
    else if constexpr (sizeof(Out) == 2)
        return static_cast<Out>(v * 257);
    else
        return static_cast<Out>(v >> 8);
}

template <typename In, typename Out, Order kOrder, int kFourth>
void CmykRowLoop(const uint8_t* src, uint8_t* dst, int count)
{
    constexpr size_t kInPixel = 4 * sizeof(In);
    constexpr size_t kOutSamples = kFourth == kNoFourth ? 3 : 4;
    constexpr size_t kOutPixel = kOutSamples * sizeof(Out);
    for (int x = 0; x < count; ++x, src += kInPixel, dst += kOutPixel) {
        // Every byte of the source pixel is read before any is written, so a
        // row converted in place into a layout no wider works as before.
        const int c = LoadSample<In>(src);
        const int m = LoadSample<In>(src + sizeof(In));
        const int y = LoadSample<In>(src + 2 * sizeof(In));
        const int k = LoadSample<In>(src + 3 * sizeof(In));
        const Out r = ToDepth<In, Out>(InkToChannel<In>(c, k));
        const Out g = ToDepth<In, Out>(InkToChannel<In>(m, k));
        const Out b = ToDepth<In, Out>(InkToChannel<In>(y, k));
        StoreSample<Out>(dst, kOrder == Order::kRGB ? r : b);
        StoreSample<Out>(dst + sizeof(Out), g);
        StoreSample<Out>(dst + 2 * sizeof(Out), kOrder == Order::kRGB ? b : r);
        if constexpr (kFourth != kNoFourth)
            StoreSample<Out>(dst + 3 * sizeof(Out), static_cast<Out>(kFourth));
    }
}

using RowLoop = void (*)(const uint8_t*, uint8_t*, int);

template <typename In> RowLoop CmykLoopFor(int destinationId)
{
    // From 8 bits the pixel travels as ARGB (alpha 255); from 16 bits the
    // ignored sample is left empty.
    constexpr int kIgnoredSample = sizeof(In) == 2 ? 0 : 255;
    switch (destinationId) {
    case kPixelRGB8:
        return CmykRowLoop<In, uint8_t, Order::kRGB, kNoFourth>;
    case kPixelBGR8:
        return CmykRowLoop<In, uint8_t, Order::kBGR, kNoFourth>;
    case kPixelBGRX8:
        return CmykRowLoop<In, uint8_t, Order::kBGR, kIgnoredSample>;
    case kPixelBGRA8:
        return CmykRowLoop<In, uint8_t, Order::kBGR, 255>;
    case kPixelRGB16:
        return CmykRowLoop<In, uint16_t, Order::kRGB, kNoFourth>;
    case kPixelBGR16:
        return CmykRowLoop<In, uint16_t, Order::kBGR, kNoFourth>;
    case kPixelBGRX16:
        return CmykRowLoop<In, uint16_t, Order::kBGR, 0>;
    case kPixelBGRA16:
        return CmykRowLoop<In, uint16_t, Order::kBGR, 65535>;
    default:
        return nullptr;
    }
}

// RGB to CMYK: the largest channel sets the black, the ink of each channel is
// what it lacks to that largest one. Channels change depth first.
template <typename In, typename Out, Order kOrder, size_t kInSamples>
void RgbToCmykRowLoop(const uint8_t* src, uint8_t* dst, int count)
{
    constexpr size_t kInPixel = kInSamples * sizeof(In);
    constexpr size_t kOutPixel = 4 * sizeof(Out);
    constexpr int kFull = sizeof(Out) == 1 ? 255 : 65535;
    for (int x = 0; x < count; ++x, src += kInPixel, dst += kOutPixel) {
        const int first = ToDepth<In, Out>(LoadSample<In>(src));
        const int g = ToDepth<In, Out>(LoadSample<In>(src + sizeof(In)));
        const int third = ToDepth<In, Out>(LoadSample<In>(src + 2 * sizeof(In)));
        const int r = kOrder == Order::kRGB ? first : third;
        const int b = kOrder == Order::kRGB ? third : first;
        const int mx = std::max({r, g, b});
        StoreSample<Out>(dst, static_cast<Out>(mx - r));
        StoreSample<Out>(dst + sizeof(Out), static_cast<Out>(mx - g));
        StoreSample<Out>(dst + 2 * sizeof(Out), static_cast<Out>(mx - b));
        StoreSample<Out>(dst + 3 * sizeof(Out), static_cast<Out>(kFull - mx));
    }
}

template <typename Out> RowLoop RgbToCmykLoopFor(int sourceId)
{
    switch (sourceId) {
    case kPixelRGB8:
        return RgbToCmykRowLoop<uint8_t, Out, Order::kRGB, 3>;
    case kPixelBGR8:
        return RgbToCmykRowLoop<uint8_t, Out, Order::kBGR, 3>;
    case kPixelBGRX8:
    case kPixelBGRA8:
        return RgbToCmykRowLoop<uint8_t, Out, Order::kBGR, 4>;
    case kPixelRGB16:
        return RgbToCmykRowLoop<uint16_t, Out, Order::kRGB, 3>;
    case kPixelBGR16:
        return RgbToCmykRowLoop<uint16_t, Out, Order::kBGR, 3>;
    case kPixelBGRX16:
    case kPixelBGRA16:
        return RgbToCmykRowLoop<uint16_t, Out, Order::kBGR, 4>;
    default:
        return nullptr;
    }
}

}  // namespace

bool ConvertCmykRow(const PixelFormat& sourceFormat, const uint8_t* source,
                    const PixelFormat& destinationFormat, uint8_t* destination, int count)
{
    // Word-only formats carry no built-in id, so no loop matches them.
    RowLoop loop = nullptr;
    if (sourceFormat.IsId(kPixelCMYK8))
        loop = CmykLoopFor<uint8_t>(destinationFormat.GetId());
    else if (sourceFormat.IsId(kPixelCMYK16))
        loop = CmykLoopFor<uint16_t>(destinationFormat.GetId());
    else if (destinationFormat.IsId(kPixelCMYK8))
        loop = RgbToCmykLoopFor<uint8_t>(sourceFormat.GetId());
    else if (destinationFormat.IsId(kPixelCMYK16))
        loop = RgbToCmykLoopFor<uint16_t>(sourceFormat.GetId());
    if (!loop)
        return false;
    if (count > 0)
        loop(source, destination, count);
    return true;
}

void ConvertPixelByPixel(const PixelFormat& sourceFormat, const uint8_t* source,
                         const PixelFormat& destinationFormat, uint8_t* destination, int count)
{
    if (count <= 0)
        return;
    // The view only reads; VexImage has no read-only constructor.
    const VexImage sourceView(const_cast<uint8_t*>(source), count, 1, sourceFormat);
    VexImage destinationView(destination, count, 1, destinationFormat);
    sourceView.Blit(destinationView, 0, 0, 0);
}

}  // namespace vex::detail
