#include "vex/measureunit.h"

#include <algorithm>
#include <cstring>

#include "vex/pixelformat.h"

namespace vex {

namespace {

// Units per inch of the length units; 1 for everything else.
double UnitsPerInch(MeasureUnit unit)
{
    switch (unit) {
    case kUnitMm:
        return 25.4;
    case kUnitCm:
        return 2.54;
    case kUnitPica:
        return 6.0;
    case kUnitPoint:
        return 72.0;
    default:
        return 1.0;
    }
}

struct UnitName {
    const char* name;
    MeasureUnit unit;
};

// Searched in order; all names are lower case. The second "%" and
// "percentage" rows never match, as the earlier ones come first; they are
// kept so the table documents every name the settings have used.
constexpr UnitName kUnitNames[] = {
    {"pixel", kUnitPixels},
    {"pr%", kUnitPrintPercent},
    {"print%", kUnitPrintPercent},
    {"pr-percentage", kUnitPrintPercent},
    {"prpercentage", kUnitPrintPercent},
    {"print-percentage", kUnitPrintPercent},
    {"printpercentage", kUnitPrintPercent},
    {"%", kUnitPercent},
    {"percentage", kUnitPercent},
    {"mm", kUnitMm},
    {"millimeter", kUnitMm},
    {"milimeter", kUnitMm},
    {"cm", kUnitCm},
    {"centimeter", kUnitCm},
    {"inch", kUnitInch},
    {"pica", kUnitPica},
    {"point", kUnitPoint},
    {"dotsperinch", kUnitDpi},
    {"dpinch", kUnitDpi},
    {"dotspercentimeter", kUnitDpcm},
    {"dpcm", kUnitDpcm},
    {"dotspercm", kUnitDpcm},
    {"%", kUnitResolutionPercent},
    {"percentage", kUnitResolutionPercent},
};

}  // namespace

UnitGroup GetUnitGroup(MeasureUnit unit)
{
    if (unit >= kUnitPixels && unit <= kUnitPercent)
        return kGroupPixelSize;
    if (unit >= kUnitMm && unit <= kUnitPrintPercent)
        return kGroupPrintLength;
    if (unit >= kUnitDpi && unit <= kUnitResolutionPercent)
        return kGroupResolution;
    return kGroupNone;
}

bool IsValidUnit(MeasureUnit unit)
{
    return static_cast<uint32_t>(unit) < kUnitNone;
}

bool IsAbsoluteUnit(MeasureUnit unit)
{
    return unit != kUnitPercent && unit != kUnitPrintPercent && unit != kUnitResolutionPercent;
}

bool IsResolutionUnit(MeasureUnit unit)
{
    return GetUnitGroup(unit) == kGroupResolution;
}

MeasureUnit DefaultUnitOfGroup(UnitGroup group)
{
    switch (group) {
    case kGroupPrintLength:
        return kUnitInch;
    case kGroupResolution:
        return kUnitDpi;
    default:
        return kUnitPixels;
    }
}

double ToPercent(double reference, double value)
{
    return 100.0 * value / reference;
}

double FromPercent(double reference, double percent)
{
    return percent * reference / 100.0;
}

double ToInches(double value, MeasureUnit unit)
{
    if (unit < kUnitMm || unit > kUnitPoint)
        return 0.0;
    return value / UnitsPerInch(unit);
}

double ConvertLength(double value, MeasureUnit from, MeasureUnit to)
{
    return ToInches(value, from) * UnitsPerInch(to);
}

double PixelsToLength(double pixels, double pixelsPerInch, MeasureUnit to)
{
    // A zero resolution would give an infinite length in a size field.
    if (!(pixelsPerInch > 0.0))
        return 0.0;
    return pixels / pixelsPerInch * UnitsPerInch(to);
}

bool IsHorizontalSizeField(int index)
{
    return index == 0 || index == 2 || index == 4;
}

int64_t ImageByteSize(int width, int height, const PixelFormat& format)
{
    const double bytes = static_cast<double>(width) * static_cast<double>(height) *
                             static_cast<double>(format.GetBitsPerPixel()) * 0.125 +
                         0.5;
    return static_cast<int64_t>(bytes);
}

bool ParseUnitName(std::string_view text, MeasureUnit& unit, int mode)
{
    unit = kUnitPixels;
    for (const UnitName& row : kUnitNames) {
        // The text must be the start of the name; a text longer than the name
        // never matches, and nothing beyond the name is read.
        const std::string_view name(row.name);
        if (text.size() <= name.size() && name.compare(0, text.size(), text) == 0) {
            unit = row.unit;
            break;
        }
    }

    switch (mode) {
    case kParseLength:
        if (unit == kUnitPixels)
            unit = kUnitInch;
        else if (unit == kUnitPercent)
            unit = kUnitPrintPercent;
        break;
    case kParseResolution:
        if (GetUnitGroup(unit) != kGroupResolution)
            unit = kUnitDpi;
        break;
    default:
        break;
    }
    return true;
}

bool ParseUnitName(const wxString& text, MeasureUnit& unit, int mode)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return ParseUnitName(std::string_view(utf8.data(), utf8.length()), unit, mode);
}

}  // namespace vex
