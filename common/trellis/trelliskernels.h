#pragma once
// Kernel tables of the Trellis engine. Each table holds, for every sub-pixel
// phase, the Q14 weights of its taps (phase-major: table[phase * taps + tap]),
// so the interpolators look weights up instead of evaluating kernels per pixel.
#include <array>
#include <cstdint>
#include <vector>

namespace trellis {

using KernelTable = std::vector<std::int32_t>;

inline constexpr int kBSplineTaps = 4;
inline constexpr int kCubicTaps = 4;
inline constexpr int kLanczosTaps = 6;
inline constexpr int kSinc8Taps = 8;

// sin(pi x) / (pi x), with 1 near zero. Only given x >= 0.
double Sinc(double x);

// Cubic B-spline, 4 taps at offsets -1..2 around the phase position.
KernelTable BuildBSplineKernel(int phases);
// Cubic Lagrange, 4 taps at offsets -1..2.
KernelTable BuildCubicKernel(int phases);
// Lanczos-3, 6 taps at offsets -2..3, renormalised to sum about 16384.
KernelTable BuildLanczosKernel(int phases);
// Windowless 8-tap sinc at offsets -3..4, normalised before rounding.
KernelTable BuildSincKernel(int phases);
// S-curve from 0 to 16384 with phases + 1 entries, symmetric about 8192.
KernelTable BuildRaisedSineCurve(int phases);

// 5 x 5 envelope weights, row by row from offset (-2, -2): a neighbour at
// distance d weighs 16384 - trunc(d * sensitivityQ), never below 0.
using ConeKernel = std::array<std::int32_t, 25>;
ConeKernel BuildConeKernel(int sensitivityQ);

}  // namespace trellis
