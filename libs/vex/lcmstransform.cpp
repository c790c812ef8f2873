#include "vex/lcmstransform.h"

#include <cstring>

#include <lcms2.h>

#include "vex/pixelformat.h"

namespace vex::detail {

namespace {

using namespace lcmsword;

// Pixels per chunk when 3- and 4-byte samples are unpacked on the stack.
constexpr int kUnpackChunk = 256;
constexpr int kMaxSamples = 15 + 7;  // colour channels + extra channels a word can hold

int SamplesOf(uint32_t word)
{
    return static_cast<int>(Channels(word) + Extra(word));
}
bool BigEndian16(uint32_t word)
{
    return (word & kEndian16) != 0;
}
// Little CMS keeps extra samples in front of the colour samples when exactly
// one of the swap bits is set (ABGR, ARGB), behind them otherwise.
bool ExtraFirst(uint32_t word)
{
    return ((word & kDoSwap) != 0) != ((word & kSwapFirst) != 0);
}

uint16_t Read16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Write16(uint8_t* p, uint16_t v, bool bigEndian)
{
    if (bigEndian) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    } else {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

// Layouts that differ only in sample size and the "minimum is white" flavour
// need no transform: each sample is narrowed, widened or inverted.
bool ConvertDirect(uint32_t in, const uint8_t* src, uint32_t out, uint8_t* dst, int count)
{
    if (((in ^ out) & ~(kBytesMask | kFlavor)) != 0)
        return false;
    const bool invert = ((in ^ out) & kFlavor) != 0;
    const uint8_t m8 = invert ? 0xFF : 0x00;
    const uint16_t m16 = invert ? 0xFFFF : 0x0000;
    const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(SamplesOf(in));
    const uint32_t inBytes = Bytes(in);
    const uint32_t outBytes = Bytes(out);
    if (outBytes == 1) {
        // The most significant byte of each sample.
        const size_t msb = BigEndian16(in) ? 0 : inBytes - 1;
        for (size_t i = 0; i < samples; ++i)
            dst[i] = static_cast<uint8_t>(m8 ^ src[i * inBytes + msb]);
        return true;
    }
    if (inBytes == 1 && outBytes == 2) {
        for (size_t i = 0; i < samples; ++i) {
            const uint8_t b = static_cast<uint8_t>(src[i] ^ m8);
            dst[2 * i] = b;
            dst[2 * i + 1] = b;
        }
        return true;
    }
    if (inBytes == 2 && outBytes == 2) {
        for (size_t i = 0; i < samples; ++i) {
            uint16_t v;
            std::memcpy(&v, src + 2 * i, 2);
            v ^= m16;
            std::memcpy(dst + 2 * i, &v, 2);
        }
        return true;
    }
    return false;
}

// The transform of the last pair of words that needed one.
struct TransformCache {
    cmsHTRANSFORM handle = nullptr;
    uint32_t in = 0;
    uint32_t out = 0;
    bool built = false;  // true also when the build for (in, out) failed
    uint64_t builds = 0;

    void Free()
    {
        if (handle)
            cmsDeleteTransform(handle);
        handle = nullptr;
        built = false;
    }
    ~TransformCache() { Free(); }
};

TransformCache& Cache()
{
    static TransformCache cache;
    return cache;
}

cmsHTRANSFORM BuildTransform(uint32_t in, uint32_t out)
{
    // Saturation intent, no one-pixel cache, the finer precalculation.
    constexpr cmsUInt32Number kFlags = cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC;
    if (ColorSpace(in) == kSpaceLab && ColorSpace(out) == kSpaceRGB) {
        cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t = nullptr;
        if (lab && srgb)
            t = cmsCreateTransform(lab, in, srgb, out, INTENT_SATURATION, kFlags);
        if (lab)
            cmsCloseProfile(lab);
        if (srgb)
            cmsCloseProfile(srgb);
        return t;
    }
    // Without colour management: Little CMS only repacks the samples through
    // its 16-bit channel values.
    return cmsCreateTransform(nullptr, in, nullptr, out, INTENT_SATURATION, kFlags | cmsFLAGS_NULLTRANSFORM);
}

cmsHTRANSFORM TransformFor(uint32_t in, uint32_t out)
{
    TransformCache& cache = Cache();
    if (cache.built && cache.in == in && cache.out == out)
        return cache.handle;
    cache.Free();
    cache.handle = BuildTransform(in, out);
    cache.in = in;
    cache.out = out;
    cache.built = true;
    ++cache.builds;
    return cache.handle;
}

// Little CMS leaves extra samples alone; carry them over when both sides have
// the same number of them at 8 or 16 bits, and make new ones opaque.
void CopyExtraSamples(uint32_t in, const uint8_t* src, uint32_t out, uint8_t* dst, int count)
{
    const uint32_t extra = Extra(in);
    const uint32_t inBytes = Bytes(in);
    const uint32_t outBytes = Bytes(out);
    if (inBytes < 1 || inBytes > 2 || outBytes < 1 || outBytes > 2)
        return;
    const size_t inPixel = SamplesOf(in) * inBytes;
    const size_t outPixel = SamplesOf(out) * outBytes;
    const size_t inStart = ExtraFirst(in) ? 0 : Channels(in) * inBytes;
    const size_t outStart = ExtraFirst(out) ? 0 : Channels(out) * outBytes;
    if (extra == 0 && Extra(out) != 0) {
        // Nothing to carry: the destination's alpha becomes opaque rather than
        // keeping whatever the buffer held.
        const size_t bytes = Extra(out) * outBytes;
        for (int x = 0; x < count; ++x)
            std::memset(dst + x * outPixel + outStart, 0xFF, bytes);
        return;
    }
    if (extra == 0 || extra != Extra(out))
        return;
    for (int x = 0; x < count; ++x) {
        const uint8_t* s = src + x * inPixel + inStart;
        uint8_t* d = dst + x * outPixel + outStart;
        for (uint32_t e = 0; e < extra; ++e, s += inBytes, d += outBytes) {
            if (inBytes == 1 && outBytes == 1) {
                d[0] = s[0];
            } else if (inBytes == 2 && outBytes == 1) {
                d[0] = static_cast<uint8_t>(Read16(s, BigEndian16(in)) >> 8);
            } else if (inBytes == 1) {
                d[0] = s[0];
                d[1] = s[0];
            } else {
                Write16(d, Read16(s, BigEndian16(in)), BigEndian16(out));
            }
        }
    }
}

// Both words have samples of 1 or 2 bytes.
bool ConvertSmallSamples(uint32_t in, const uint8_t* src, uint32_t out, uint8_t* dst, int count)
{
    if (ConvertDirect(in, src, out, dst, count))
        return true;
    cmsHTRANSFORM transform = TransformFor(in, out);
    if (!transform)
        return false;
    cmsDoTransform(transform, src, dst, static_cast<cmsUInt32Number>(count));
    CopyExtraSamples(in, src, out, dst, count);
    return true;
}

// The upper 16 bits of every 3- or 4-byte sample, extra samples included, as
// native 16-bit words.
void UnpackWideSamples(uint32_t in, const uint8_t* src, uint16_t* dst, int count)
{
    const uint32_t bytes = Bytes(in);
    const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(SamplesOf(in));
    const bool bigEndian = BigEndian16(in);
    for (size_t i = 0; i < samples; ++i, src += bytes) {
        dst[i] = bigEndian ? static_cast<uint16_t>((src[0] << 8) | src[1])
                           : static_cast<uint16_t>(src[bytes - 2] | (src[bytes - 1] << 8));
    }
}

}  // namespace

bool ConvertWithLcms(uint32_t sourceWord, const void* source, uint32_t destinationWord, void* destination,
                     int count)
{
    const uint32_t inBytes = Bytes(sourceWord);
    const uint32_t outBytes = Bytes(destinationWord);
    if (count <= 0)
        return true;
    if (inBytes == 0 || outBytes == 0 || outBytes > 2 || SamplesOf(sourceWord) == 0 ||
        SamplesOf(destinationWord) == 0) {
        return false;
    }
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(destination);
    if (inBytes <= 2)
        return ConvertSmallSamples(sourceWord, src, destinationWord, dst, count);

    // Wider samples: unpack a chunk at a time to 16 bits in native order.
    const uint32_t unpackedWord = (sourceWord & ~(kBytesMask | kEndian16)) | 2u;
    const size_t inPixel = static_cast<size_t>(SamplesOf(sourceWord)) * inBytes;
    const size_t outPixel = static_cast<size_t>(SamplesOf(destinationWord)) * outBytes;
    uint16_t unpacked[kUnpackChunk * kMaxSamples];
    for (int done = 0; done < count;) {
        const int n = count - done < kUnpackChunk ? count - done : kUnpackChunk;
        UnpackWideSamples(sourceWord, src + done * inPixel, unpacked, n);
        if (!ConvertSmallSamples(unpackedWord, reinterpret_cast<const uint8_t*>(unpacked), destinationWord,
                                 dst + done * outPixel, n)) {
            return false;
        }
        done += n;
    }
    return true;
}

void FreeLcmsTransformCache()
{
    Cache().Free();
}

uint64_t LcmsBuildCount()
{
    return Cache().builds;
}

}  // namespace vex::detail
