// The size fields of the resize document: setters that store what was typed,
// and readers that resolve the fields against the oriented source.
#include <cmath>

#include "common/document/filterdoc.h"

using vex::MeasureUnit;

wxIMPLEMENT_DYNAMIC_CLASS(ResampleJobMain, FilterDoc);

namespace {

// A unit counts as set only in 0..kUnitNone-1, so kUnitNone and negative values both read as
// unset.
bool IsSetUnit(MeasureUnit unit)
{
    return unit >= 0 && unit < vex::kUnitNone;
}

// Whole pixels of a resolved side; a value a hair above a whole number (from
// a float conversion) does not add a pixel.
uint32_t WholePixels(double side)
{
    // Subtracting a millionth before rounding up keeps 200.0000001 at 200 pixels, while 200.4
    // still becomes 201.
    const double pixels = std::ceil(side - 0.000001);
    // Written as a negated comparison so NaN, for which every comparison fails, gives one pixel,
    // as do zero, negatives and anything up to 1.
    if (!(pixels >= 1.0))
        return 1;
    // Sides above kMaxPixelSize are clamped to it before the cast, so the conversion to uint32_t
    // never sees a value too large for it.
    return pixels > kMaxPixelSize ? static_cast<uint32_t>(kMaxPixelSize) : static_cast<uint32_t>(pixels);
}

}  // namespace

// Rejects an index outside 0..kSizeFieldCount-1 and leaves every field untouched; the caller
// learns of it only through the false result.
bool FilterDoc::SetSizeField(int field, double value, MeasureUnit unit)
{
    // NaN would read as unset and infinity as the largest size, and neither
    // gives a resolution a file can hold: such a value changes nothing.
    if (field < 0 || field >= kSizeFieldCount || !std::isfinite(value))
        return false;
    // kUnitNone means keep the field's current unit, so a caller can change only the number.
    if (unit != vex::kUnitNone)
        m_sizes.units[field] = unit;
    m_sizes.values[field] = value;
    return true;
}

void FilterDoc::SetAspectMode(int mode)
{
    m_aspectMode = mode;
}
bool FilterDoc::SetWidth(double value, MeasureUnit unit)
{
    return SetSizeField(kSizePixelWidth, value, unit);
}
bool FilterDoc::SetHeight(double value, MeasureUnit unit)
{
    return SetSizeField(kSizePixelHeight, value, unit);
}
bool FilterDoc::SetPrintWidth(double value, MeasureUnit unit)
{
    return SetSizeField(kSizePrintWidth, value, unit);
}
bool FilterDoc::SetPrintHeight(double value, MeasureUnit unit)
{
    return SetSizeField(kSizePrintHeight, value, unit);
}

// A unit in the print-length group goes to the print width field; every other unit goes to the
// pixel width field.
bool FilterDoc::SetWidthInUnit(double value, MeasureUnit unit)
{
    if (vex::GetUnitGroup(unit) == vex::kGroupPrintLength)
        return SetPrintWidth(value, unit);
    return SetWidth(value, unit);
}
bool FilterDoc::SetHeightInUnit(double value, MeasureUnit unit)
{
    if (vex::GetUnitGroup(unit) == vex::kGroupPrintLength)
        return SetPrintHeight(value, unit);
    return SetHeight(value, unit);
}

MeasureUnit FilterDoc::GetWidthUnit() const
{
    return m_sizes.units[kSizePixelWidth];
}
void FilterDoc::SetWidthUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePixelWidth] = unit;
}
bool FilterDoc::HasWidthUnit() const
{
    return IsSetUnit(GetWidthUnit());
}
MeasureUnit FilterDoc::GetPrintWidthUnit() const
{
    return m_sizes.units[kSizePrintWidth];
}
void FilterDoc::SetPrintWidthUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePrintWidth] = unit;
}
bool FilterDoc::HasPrintWidthUnit() const
{
    return IsSetUnit(GetPrintWidthUnit());
}
MeasureUnit FilterDoc::GetPrintHeightUnit() const
{
    return m_sizes.units[kSizePrintHeight];
}
void FilterDoc::SetPrintHeightUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePrintHeight] = unit;
}
bool FilterDoc::HasPrintHeightUnit() const
{
    return IsSetUnit(GetPrintHeightUnit());
}
MeasureUnit FilterDoc::GetHeightUnit() const
{
    return m_sizes.units[kSizePixelHeight];
}
void FilterDoc::SetHeightUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePixelHeight] = unit;
}
bool FilterDoc::HasHeightUnit() const
{
    return IsSetUnit(GetHeightUnit());
}

// Unlike SetSizeField, this stores kUnitNone as given, so afterwards HasWidthUnit and
// HasHeightUnit report false.
void FilterDoc::SetPixelUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePixelWidth] = unit;
    m_sizes.units[kSizePixelHeight] = unit;
}

void FilterDoc::SetPrintUnit(MeasureUnit unit)
{
    m_sizes.units[kSizePrintWidth] = unit;
    m_sizes.units[kSizePrintHeight] = unit;
}

void FilterDoc::ClearSizes()
{
    m_sizes.Clear();
}

// The aspect mode goes through SwapAspectModeAxes together with the fields, so a mode tied to one
// axis follows the sides it referred to.
void FilterDoc::SwapSizeAxes()
{
    m_sizes.SwapAxes();
    m_aspectMode = SwapAspectModeAxes(m_aspectMode);
}

// Without a source file the resolver gets a default-constructed SizeSource; with one it gets the
// oriented width and height and only the horizontal resolution.
SizeSource FilterDoc::GetSizeSource() const
{
    if (!m_source.HasFile())
        return SizeSource{};
    const OrientedSize size = m_source.GetSize();
    return SizeSource{static_cast<double>(size.width), static_cast<double>(size.height),
                      m_source.GetImageInfo().GetXResolution()};
}

// Nothing is cached: each call resolves again from the stored fields, the aspect mode and the
// current source.
ResolvedSizes FilterDoc::GetResolvedSizes() const
{
    return ResolveSizes(m_sizes, m_aspectMode, GetSizeSource());
}

void FilterDoc::ComputeSizes(double* width, MeasureUnit widthUnit, double* height, MeasureUnit heightUnit,
                             double* printWidth, MeasureUnit printWidthUnit, double* printHeight,
                             MeasureUnit printHeightUnit, double* resolution,
                             MeasureUnit resolutionUnit) const
{
    // All requested fields are reported from this one resolution; each null out pointer skips its
    // field, and its unit argument is then unused.
    const ResolvedSizes sizes = GetResolvedSizes();
    if (width)
        *width = ReportSize(m_sizes, sizes, kSizePixelWidth, widthUnit);
    if (height)
        *height = ReportSize(m_sizes, sizes, kSizePixelHeight, heightUnit);
    if (printWidth)
        *printWidth = ReportSize(m_sizes, sizes, kSizePrintWidth, printWidthUnit);
    if (printHeight)
        *printHeight = ReportSize(m_sizes, sizes, kSizePrintHeight, printHeightUnit);
    // Only the horizontal resolution field is reported.
    if (resolution)
        *resolution = ReportSize(m_sizes, sizes, kSizeResolutionX, resolutionUnit);
}

OutputPixelSize FilterDoc::GetPixelSize() const
{
    double width = 0.0;
    double height = 0.0;
    ComputeSizes(&width, vex::kUnitPixels, &height, vex::kUnitPixels, nullptr, vex::kUnitNone, nullptr,
                 vex::kUnitNone, nullptr, vex::kUnitNone);
    // Both sides were read in pixels and WholePixels makes each whole, so the result is at least 1
    // by 1.
    return OutputPixelSize{WholePixels(width), WholePixels(height)};
}

void FilterDoc::GetPrintSize(double* width, MeasureUnit widthUnit, double* height,
                             MeasureUnit heightUnit) const
{
    ComputeSizes(nullptr, vex::kUnitNone, nullptr, vex::kUnitNone, width, widthUnit, height, heightUnit,
                 nullptr, vex::kUnitNone);
}

void FilterDoc::GetResolution(double* resolution, MeasureUnit unit) const
{
    ComputeSizes(nullptr, vex::kUnitNone, nullptr, vex::kUnitNone, nullptr, vex::kUnitNone, nullptr,
                 vex::kUnitNone, resolution, unit);
}

wxString FilterDoc::GetSizeSwitch(int field)
{
    switch (field) {
    case kSizePixelWidth:
        return L"-w";
    case kSizePixelHeight:
        return L"-h";
    case kSizePrintWidth:
        return L"-printw";
    case kSizePrintHeight:
        return L"-printh";
    // Every field not listed above, the resolution included, maps to -res.
    default:
        return L"-res";
    }
}

// ---- The wizard's document: both sides of a pair share their unit

bool ResampleJobMain::SetWidth(double value, MeasureUnit unit)
{
    // The partner side takes the unit only after the base setter accepted the value, and only when
    // a unit was given: SetWidth(50, U) leaves both pixel sides in U, while SetWidth(50,
    // kUnitNone) changes neither unit.
    if (!FilterDoc::SetWidth(value, unit))
        return false;
    if (unit != vex::kUnitNone)
        SetHeightUnit(unit);
    return true;
}

bool ResampleJobMain::SetHeight(double value, MeasureUnit unit)
{
    if (!FilterDoc::SetHeight(value, unit))
        return false;
    if (unit != vex::kUnitNone)
        SetWidthUnit(unit);
    return true;
}

bool ResampleJobMain::SetPrintWidth(double value, MeasureUnit unit)
{
    // The same pairing for the print sides: a print width's unit becomes the print height's unit.
    if (!FilterDoc::SetPrintWidth(value, unit))
        return false;
    if (unit != vex::kUnitNone)
        SetPrintHeightUnit(unit);
    return true;
}

bool ResampleJobMain::SetPrintHeight(double value, MeasureUnit unit)
{
    if (!FilterDoc::SetPrintHeight(value, unit))
        return false;
    if (unit != vex::kUnitNone)
        SetPrintWidthUnit(unit);
    return true;
}
