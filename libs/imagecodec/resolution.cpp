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

// Whether an axis says nothing usable: below one whole dot per inch. A
// negative or non-numeric value (a damaged or crafted file) counts as missing
// too, so no decoder ever describes an image with such a resolution.
bool IsMissing(double dpi)
{
    return !(std::trunc(dpi) > 0.0);
}

}  // namespace

void NormalizeResolution(double& x, double& y)
{
    if (IsMissing(x)) {
        x = y;
        if (IsMissing(y)) {
            x = DefaultResolution;
            y = DefaultResolution;
        }
    } else if (IsMissing(y)) {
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
