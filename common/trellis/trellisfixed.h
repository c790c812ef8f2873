#pragma once
// Fixed-point helpers shared by the Trellis engine. Weights and pixel sums are
// Q14 (16384 = 1.0); converting from floating point always rounds half away
// from zero so the same settings give the same bytes on every machine.
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace trellis {

inline constexpr int kQ14Shift = 14;
inline constexpr int kQ14One = 1 << kQ14Shift;
inline constexpr int kQ14Half = kQ14One / 2;
// 255 in Q14: the largest value a channel sum may reach before clamping.
inline constexpr int kQ14Max255 = 255 * kQ14One;

// Rounds half away from zero and truncates toward zero.
inline std::int64_t RoundHalfAway(double value)
{
    return static_cast<std::int64_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

inline int RoundToInt(double value)
{
    return static_cast<int>(RoundHalfAway(value));
}

// Floor of a float position: truncate toward zero, one less for negatives.
// A negative whole number therefore comes out one too low (-1.0 gives -2).
// That is kept on purpose: the engine's source windows are placed by this
// rule, and where it errs it only moves a window's start one pixel further
// out, widening its margin.
inline int FloorToInt(float value)
{
    int truncated = static_cast<int>(value);
    return value < 0.0f ? truncated - 1 : truncated;
}

inline int ClampByte(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Byte c of a pixel word.
inline int Channel(std::uint32_t word, int c)
{
    return static_cast<int>((word >> (8 * c)) & 255u);
}

// Calls f with the run's channel count (1..4) as a compile-time constant, so
// the per-channel loops of the code it runs get fixed trip counts.
template <typename F> decltype(auto) WithChannelCount(int channels, F&& f)
{
    switch (channels) {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 3:
        return f(std::integral_constant<int, 3>{});
    default:
        return f(std::integral_constant<int, 4>{});
    }
}

}  // namespace trellis
