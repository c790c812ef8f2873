/*
 * Builds the Q14 kernel tables the engine interpolates with. Each table holds one row of tap
 * weights per sub-pixel phase, laid out as phase * taps + t, for B-spline, cubic Lagrange, Lanczos
 * and a normalised sinc. It also builds a raised-sine curve and a 5x5 cone kernel. Weights are
 * computed in double and rounded half away from zero with RoundToInt, so the same phase count
 * gives the same table on every machine.
 */
#include "common/trellis/trelliskernels.h"

#include <cmath>
#include <numbers>

#include "common/trellis/trellisfixed.h"

namespace trellis {
namespace {

// The phase's fraction of a source pixel, in float like the positions it
// stands for. Phases are powers of two, so this is exact.
float PhaseFraction(int phase, int phases)
{
    // Example: phase 32 of 128 gives 0.25.
    return static_cast<float>(phase) / static_cast<float>(phases);
}

// Distance of tap `tap` from a position `fraction` past the tap at `centre`.
float TapDistance(int tap, int centre, float fraction)
{
    // Example: tap 0, centre 1, fraction 0.25 gives |-1 - 0.25| = 1.25; the weight functions only
    // ever see non-negative distances.
    return std::fabs(static_cast<float>(tap - centre) - fraction);
}

double BSplineWeight(double x)
{
    // At distance 0 this gives 2/3, and taps at 1 on either side give 1/6 each, so the taps of
    // phase 0 sum to one.
    if (x < 1.0)
        return x * x * x / 2.0 - x * x + 2.0 / 3.0;
    if (x < 2.0)
        return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
}

double CubicLagrangeWeight(double x)
{
    if (x < 1.0)
        return 1.0 - x * x - (x - x * x * x) / 2.0;
    if (x < 2.0)
        return ((2.0 - x) * (2.0 - x) * (2.0 - x) - (2.0 - x)) / 6.0;
    return 0.0;
}

double LanczosWeight(double x)
{
    return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

template <typename WeightFn> KernelTable BuildSimpleKernel(int phases, int taps, int centre, WeightFn weight)
{
    KernelTable table(static_cast<std::size_t>(phases) * taps);
    // Tap t lies at distance |t - centre - fraction| from the sample point.
    for (int phase = 0; phase < phases; ++phase) {
        float f = PhaseFraction(phase, phases);
        for (int t = 0; t < taps; ++t)
            table[phase * taps + t] = RoundToInt(weight(TapDistance(t, centre, f)) * kQ14One);
    }
    return table;
}

}  // namespace

double Sinc(double x)
{
    // Distances near zero answer the limit 1, which avoids dividing 0 by 0 at x = 0.
    if (x < 0.0001)
        return 1.0;
    double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

KernelTable BuildBSplineKernel(int phases)
{
    return BuildSimpleKernel(phases, kBSplineTaps, 1, BSplineWeight);
}

KernelTable BuildCubicKernel(int phases)
{
    return BuildSimpleKernel(phases, kCubicTaps, 1, CubicLagrangeWeight);
}

KernelTable BuildLanczosKernel(int phases)
{
    KernelTable table = BuildSimpleKernel(phases, kLanczosTaps, 2, LanczosWeight);
    // Rounding each tap leaves the sum a little off 16384; rescale the taps
    // so a flat area keeps its value.
    for (int phase = 0; phase < phases; ++phase) {
        std::int32_t* taps = &table[phase * kLanczosTaps];
        std::int64_t sum = 0;
        for (int t = 0; t < kLanczosTaps; ++t)
            sum += taps[t];
        // (scale * tap) >> 16 equals tap * 16384 / sum, truncated. For example, a sum of 16390
        // shrinks each tap by 16384/16390.
        std::int64_t scale = (std::int64_t{1} << 30) / sum;
        for (int t = 0; t < kLanczosTaps; ++t)
            taps[t] = static_cast<std::int32_t>((scale * taps[t]) >> 16);
    }
    return table;
}

KernelTable BuildSincKernel(int phases)
{
    KernelTable table(static_cast<std::size_t>(phases) * kSinc8Taps);
    for (int phase = 0; phase < phases; ++phase) {
        float f = PhaseFraction(phase, phases);
        double weights[kSinc8Taps];
        // The weights are normalised by their own sum before rounding.
        double sum = 0.0;
        for (int t = 0; t < kSinc8Taps; ++t) {
            weights[t] = Sinc(TapDistance(t, 3, f));
            sum += weights[t];
        }
        for (int t = 0; t < kSinc8Taps; ++t)
            table[phase * kSinc8Taps + t] = RoundToInt(weights[t] / sum * kQ14One);
    }
    return table;
}

KernelTable BuildRaisedSineCurve(int phases)
{
    KernelTable curve(static_cast<std::size_t>(phases) + 1);
    int half = phases / 2;
    for (int i = 0; i <= phases; ++i) {
        // The angle runs from -pi/2 at i = 0 to +pi/2 at i = phases, so the curve rises from 0 to
        // 16384 and passes 8192 at i = half.
        double angle = (i - half) * std::numbers::pi / phases;
        curve[i] = RoundToInt(kQ14One * (std::sin(angle) + 1.0) / 2.0);
    }
    return curve;
}

ConeKernel BuildConeKernel(int sensitivityQ)
{
    ConeKernel cone{};
    int i = 0;
    // Cell (dx, dy) goes to index (dy + 2) * 5 + dx + 2, so the centre is index 12 with weight
    // 16384.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx, ++i) {
            double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // The fall-off saturates rather than overflow for absurd sensitivities.
            double falloff = std::fmin(distance * sensitivityQ, 2.0 * kQ14One);
            // Example: with sensitivityQ 4096 and cell (1, 1), the distance is 1.414, the fall-off
            // 5792.6 is truncated to 5792, and the weight is 10592.
            int weight = kQ14One - static_cast<int>(falloff);
            cone[i] = weight < 0 ? 0 : weight;
        }
    }
    return cone;
}

}  // namespace trellis
