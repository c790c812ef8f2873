#include "imagecodec/resolution.h"

#include <cmath>
#include <cstdint>

namespace {

// Rounds half up and keeps the result inside what a 32-bit unsigned field holds;
// NaN and negatives become 0.
double RoundToUnsigned32(double value)
{
    const double rounded = value + 0.5;
    if (!(rounded > 0.0))
        return 0.0;
    if (rounded >= 4294967295.0)
        return 4294967295.0;
    return std::trunc(rounded);
}

}  // namespace

void NormalizeResolution(double& x, double& y)
{
    if (std::trunc(x) == 0.0) {
        x = y;
        if (std::trunc(y) == 0.0) {
            x = DefaultResolution;
            y = DefaultResolution;
        }
    } else if (std::trunc(y) == 0.0) {
        y = x;
    }
}

double PixelsPerMetreToDpi(double pixelsPerMetre)
{
    return RoundToUnsigned32(pixelsPerMetre * 2.54 / 100.0);
}

unsigned DpiToPixelsPerMetre(double dpi)
{
    return static_cast<unsigned>(RoundToUnsigned32(dpi * 100.0 / 2.54));
}
