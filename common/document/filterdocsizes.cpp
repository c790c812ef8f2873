#include "common/document/filterdocsizes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imagecodec/resolution.h"

using vex::MeasureUnit;

namespace {

// Output conversions divide by source sizes and resolutions that may be 0 for
// an empty record; such a reading is 0 rather than infinite.
double Divide(double numerator, double denominator)
{
    const double result = numerator / denominator;
    return std::isfinite(result) ? result : 0.0;
}

double ClampSide(double side)
{
    if (!(side >= 1.0))  // also catches NaN
        return 1.0;
    return side > kMaxPixelSize ? kMaxPixelSize : side;
}

// The largest leading side whose following side, in the source's
// proportions, is still within the limit.
double LargestLeadingSide(double leadingSource, double followingSource)
{
    const double ratio = leadingSource / followingSource;
    // NaN and infinity (a source without pixels) leave the limit as it is.
    return ratio < 1.0 ? kMaxPixelSize * ratio : kMaxPixelSize;
}

// A leading side within the limit for both sides; NaN stays NaN (and so
// becomes 1 pixel later).
double LimitLeadingSide(double side, double limit)
{
    return side > limit ? limit : side;
}

// The resolution a file can be given. A number that is no positive finite
// one means nothing usable was asked for: the source's own. A positive one
// is at least the smallest value the controls accept, as a typed one is.
double UsableResolution(double dpi, double sourceDpi)
{
    if (!(dpi > 0.0) || !std::isfinite(dpi))
        return sourceDpi;
    return std::max(dpi, kMinSizeValue);
}

// A resolved value differs from the one asked for (NaN asked: always).
bool Changed(double resolved, double asked)
{
    return !(resolved == asked);
}

bool IsPixelField(int field)
{
    return field == kSizePixelWidth || field == kSizePixelHeight;
}
bool IsPrintField(int field)
{
    return field == kSizePrintWidth || field == kSizePrintHeight;
}

vex::UnitGroup GroupOfField(int field)
{
    if (IsPixelField(field))
        return vex::kGroupPixelSize;
    if (IsPrintField(field))
        return vex::kGroupPrintLength;
    return vex::kGroupResolution;
}

// Whether a set field's own number is what the resolution used: not raised
// to the smallest accepted value, and not changed by the limits.
bool ReadsBackAsTyped(const SizeFields& fields, const ResolvedSizes& sizes, int field)
{
    if (fields.values[field] < kMinSizeValue)
        return false;
    if (IsPixelField(field) || IsPrintField(field))
        return !(vex::IsHorizontalSizeField(field) ? sizes.widthLimited : sizes.heightLimited);
    // The vertical resolution is never read, so nothing changes it.
    return field != kSizeResolutionX || !sizes.dpiReplaced;
}

}  // namespace

bool SizeFields::SameSizes(const SizeFields& other) const
{
    for (int f = 0; f < kSizeFieldCount; ++f) {
        if (IsSet(f) != other.IsSet(f))
            return false;
        if (IsSet(f) && (values[f] != other.values[f] || units[f] != other.units[f]))
            return false;
    }
    return true;
}

void SizeFields::SwapAxes()
{
    for (int f = 0; f < kSizeFieldCount; f += 2) {
        const int g = f + 1;
        const bool firstSet = IsSet(f);
        const bool secondSet = IsSet(g);
        std::swap(values[f], values[g]);
        const MeasureUnit firstUnit = units[f];
        const MeasureUnit secondUnit = units[g];
        units[f] = secondSet ? secondUnit : firstUnit;
        units[g] = firstSet ? firstUnit : secondUnit;
    }
}

int SwapAspectModeAxes(int mode)
{
    if (mode == kAspectHeightFollowsWidth)
        return kAspectWidthFollowsHeight;
    if (mode == kAspectWidthFollowsHeight)
        return kAspectHeightFollowsWidth;
    return mode;
}

double PixelValueInPixels(double base, double value, MeasureUnit unit)
{
    if (unit == vex::kUnitPercent)
        return value * base / 100.0;
    return value;  // pixels, and whatever else was stored there
}

double PrintValueInInches(double baseInches, double value, MeasureUnit unit)
{
    if (!vex::IsValidUnit(unit))
        unit = vex::kUnitInch;
    switch (unit) {
    case vex::kUnitMm:
    case vex::kUnitCm:
    case vex::kUnitInch:
    case vex::kUnitPica:
    case vex::kUnitPoint:
        return vex::ToInches(value, unit);
    case vex::kUnitPrintPercent:
        return baseInches * value / 100.0;
    default:
        return -1.0;  // not a length
    }
}

double ResolutionInDpi(double sourceDpi, double value, MeasureUnit unit)
{
    if (!vex::IsResolutionUnit(unit))
        unit = vex::kUnitDpi;
    switch (unit) {
    case vex::kUnitDpi:
        return value;
    case vex::kUnitDpcm:
        return value * 2.54;
    case vex::kUnitResolutionPercent:
        return value * sourceDpi / 100.0;
    default:
        return -1.0;
    }
}

double ValueToPixels(double pixelBase, double printBaseInches, double value, double dpi, MeasureUnit unit)
{
    switch (unit) {
    case vex::kUnitPixels:
        return std::trunc(value) == -1.0 ? pixelBase * dpi / printBaseInches : value;
    case vex::kUnitPercent:
        return value * pixelBase / 100.0;
    case vex::kUnitMm:
        return value * dpi / 25.4;
    case vex::kUnitCm:
        return value * dpi / 2.54;
    case vex::kUnitInch:
        return value * dpi;
    case vex::kUnitPica:
        return value * dpi / 6.0;
    case vex::kUnitPoint:
        return value * dpi / 72.0;
    case vex::kUnitPrintPercent:
        return value * pixelBase * dpi / (printBaseInches * 100.0);
    default:
        return value;
    }
}

ResolvedSizes ResolveSizes(const SizeFields& fields, int aspectMode, const SizeSource& source)
{
    ResolvedSizes out;
    out.source = source;
    if (!(source.dpi > 0.0) || !std::isfinite(source.dpi))
        out.source.dpi = DefaultResolution;
    const double W = out.source.width;
    const double H = out.source.height;
    const double R = out.source.dpi;

    const auto value = [&](int field) { return std::max(fields.values[field], kMinSizeValue); };
    const bool pixelW = fields.IsSet(kSizePixelWidth);
    const bool pixelH = fields.IsSet(kSizePixelHeight);
    const bool printW = fields.IsSet(kSizePrintWidth);
    const bool printH = fields.IsSet(kSizePrintHeight);

    // What the pixel and print fields ask for on their own.
    double pw = pixelW ? PixelValueInPixels(W, value(kSizePixelWidth), fields.units[kSizePixelWidth]) : 0.0;
    double ph = pixelH ? PixelValueInPixels(H, value(kSizePixelHeight), fields.units[kSizePixelHeight]) : 0.0;
    const double printWInches =
        printW ? PrintValueInInches(W / R, value(kSizePrintWidth), fields.units[kSizePrintWidth]) : 0.0;
    const double printHInches =
        printH ? PrintValueInInches(H / R, value(kSizePrintHeight), fields.units[kSizePrintHeight]) : 0.0;

    // The resolution: typed, or the one that fits a pixel and a print side
    // given together, or the source's. The vertical resolution is not read:
    // pixels are square.
    double res;
    if (fields.IsSet(kSizeResolutionX))
        res = ResolutionInDpi(R, value(kSizeResolutionX), fields.units[kSizeResolutionX]);
    else if (pixelW && printW)
        res = pw / printWInches;
    else if (pixelH && printH)
        res = ph / printHInches;
    else
        res = R;
    // Huge or contradictory numbers can work out as 0, a negative number or
    // no number at all; none of them may reach a file.
    const double askedRes = res;
    res = UsableResolution(res, R);
    out.dpiReplaced = Changed(res, askedRes);

    // A print side sets the pixels at that resolution, overriding a pixel
    // side; a side with neither follows the resolution's scale.
    if (!pixelW && !printW)
        pw = W * (res / R);
    else if (printW)
        pw = res * printWInches;
    if (!pixelH && !printH)
        ph = H * (res / R);
    else if (printH)
        ph = res * printHInches;

    // Proportions kept: the leading side is held where the following one
    // still fits, so a side at the limit never stretches the picture.
    double askedW = pw;
    double askedH = ph;
    if (aspectMode == kAspectHeightFollowsWidth) {
        askedH = (H / W) * pw;
        pw = LimitLeadingSide(pw, LargestLeadingSide(W, H));
        ph = (H / W) * pw;
    } else if (aspectMode == kAspectWidthFollowsHeight) {
        askedW = ph / (H / W);
        ph = LimitLeadingSide(ph, LargestLeadingSide(H, W));
        pw = ph / (H / W);
    }

    out.pixelWidth = ClampSide(pw);
    out.pixelHeight = ClampSide(ph);
    out.widthLimited = Changed(out.pixelWidth, askedW);
    out.heightLimited = Changed(out.pixelHeight, askedH);
    out.wantedWidth = askedW;
    out.wantedHeight = askedH;
    out.dpi = res;
    return out;
}

double ReportSize(const SizeFields& fields, const ResolvedSizes& sizes, int field, MeasureUnit unit)
{
    const vex::UnitGroup group = GroupOfField(field);
    if (!vex::IsValidUnit(unit))
        unit = vex::DefaultUnitOfGroup(group);

    if (fields.IsSet(field) && fields.units[field] == unit && ReadsBackAsTyped(fields, sizes, field)) {
        const double stored = fields.values[field];
        // A typed pixel count is shown as typed, but never beyond what a side
        // can be.
        return (IsPixelField(field) && unit == vex::kUnitPixels) ? ClampSide(stored) : stored;
    }

    const bool horizontal = vex::IsHorizontalSizeField(field);
    const double sourceSide = horizontal ? sizes.source.width : sizes.source.height;
    const double R = sizes.source.dpi;

    if (IsPixelField(field)) {
        const double pixels = horizontal ? sizes.pixelWidth : sizes.pixelHeight;
        if (unit == vex::kUnitPixels)
            return pixels;
        if (unit == vex::kUnitPercent)
            return Divide(100.0 * pixels, sourceSide);
        return 0.0;
    }
    if (IsPrintField(field)) {
        const double pixels = horizontal ? sizes.pixelWidth : sizes.pixelHeight;
        const double inches = Divide(pixels, sizes.dpi);
        switch (unit) {
        case vex::kUnitInch:
            return inches;
        case vex::kUnitMm:
        case vex::kUnitCm:
        case vex::kUnitPica:
        case vex::kUnitPoint:
            return vex::ConvertLength(inches, vex::kUnitInch, unit);
        case vex::kUnitPrintPercent:
            return Divide(100.0 * inches, sourceSide / R);
        default:
            return 0.0;
        }
    }
    if (!vex::IsResolutionUnit(unit))
        unit = vex::kUnitDpi;
    switch (unit) {
    case vex::kUnitDpcm:
        return sizes.dpi / 2.54;
    case vex::kUnitResolutionPercent:
        return Divide(100.0 * sizes.dpi, R);
    default:
        return sizes.dpi;
    }
}
