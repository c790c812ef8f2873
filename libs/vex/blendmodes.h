/*
 * Does the per-channel blend arithmetic on packed 32-bit ARGB words. ApplyBlendMode combines
 * source and destination by a numbered mode, and MixARGB weights two colours by factors on a 256
 * scale. Both take the channels apart with ArgbChannel and mask each result back to eight bits.
 */
#pragma once
// Per-channel arithmetic of the drawing code on ARGB words 0xAARRGGBB.
#include <algorithm>
#include <cstdint>

namespace vex {

inline uint32_t ArgbChannel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

// The colour S drawn over D in one of the blend modes (see BlendMode).
inline uint32_t ApplyBlendMode(int mode, uint32_t s, uint32_t d)
{
    const auto perChannel = [s, d](auto fn, bool keepAlpha) {
        uint32_t out = 0;
        // Without keepAlpha only the three colour channels (shifts 0, 8 and 16) are computed, and
        // the result's alpha byte stays 0.
        for (int shift = 0; shift < (keepAlpha ? 32 : 24); shift += 8)
            out |=
                (fn(static_cast<int>(ArgbChannel(d, shift)), static_cast<int>(ArgbChannel(s, shift))) & 0xFF)
                << shift;
        return out;
    };
    switch (mode) {
    case 0:
        return s;
    case 1:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(std::min(255, dc + sc)); },
                          false);
    case 2:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(std::max(0, dc - sc)); }, false);
    case 3:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>((dc + sc) / 2); }, false);
    case 4:
        // Modes 4 and 5 do not clamp: the & 0xFF wraps, so 200 + 100 gives 44 and 10 - 20 gives
        // 246.
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(dc + sc); }, false);
    case 5:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(dc - sc); }, false);
    case 6:
        // The bitwise modes work on all four bytes, alpha included.
        return d | s;
    case 7:
        return d & s;
    case 8:
        return d ^ s;
    case 9:
        // Divides by 256 rather than 255, so 255 x 255 gives 254.
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(dc * sc / 256); }, false);
    case 10:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(std::min(dc, sc)); }, true);
    case 11:
        return perChannel([](int dc, int sc) { return static_cast<uint32_t>(std::max(dc, sc)); }, true);
    default:
        return 0;
    }
}

// Each of the four channels as (D x d + R x s) >> 8.
inline uint32_t MixARGB(uint32_t under, uint32_t over, int d, int s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (ArgbChannel(under, shift) * static_cast<uint32_t>(d) +
                            ArgbChannel(over, shift) * static_cast<uint32_t>(s)) >>
                           8;
        out |= (c & 0xFF) << shift;
    }
    return out;
}

}  // namespace vex
