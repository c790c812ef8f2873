#pragma once
// Measurement units of sizes and resolutions, the conversions between them,
// their labels and choice controls, and the number text of the size fields.
#include <cstdint>
#include <string_view>

#include <wx/string.h>

class wxChoice;
class wxWindow;

namespace vex {

class PixelFormat;

// Unit codes. Within each group the percent unit comes last, so that a choice
// control without it keeps the same rows for the others.
enum MeasureUnit : int32_t {
    kUnitPixels = 0,
    kUnitPercent = 1,  // of the pixel size
    kUnitMm = 2,
    kUnitCm = 3,
    kUnitInch = 4,
    kUnitPica = 5,   // 6 per inch
    kUnitPoint = 6,  // 72 per inch
    kUnitPrintPercent = 7,
    kUnitDpi = 8,
    kUnitDpcm = 9,
    kUnitResolutionPercent = 10,
    kUnitNone = 11,  // unset: keep what is there
};

enum UnitGroup : int32_t {
    kGroupPixelSize = 0,    // units 0-1
    kGroupPrintLength = 1,  // units 2-7
    kGroupResolution = 2,   // units 8-10
    kGroupNone = 3,
};

// What ParseUnitName should turn the parsed unit into.
enum UnitParseMode : int32_t {
    kParseAsIs = 0,
    kParseLength = 1,      // a print-length unit is wanted
    kParseResolution = 2,  // a resolution unit is wanted
};

UnitGroup GetUnitGroup(MeasureUnit unit);
bool IsValidUnit(MeasureUnit unit);
// False for the three percent units.
bool IsAbsoluteUnit(MeasureUnit unit);
bool IsResolutionUnit(MeasureUnit unit);
MeasureUnit DefaultUnitOfGroup(UnitGroup group);
inline MeasureUnit DefaultPixelUnit()
{
    return kUnitPixels;
}
inline MeasureUnit DefaultLengthUnit()
{
    return kUnitInch;
}
inline MeasureUnit DefaultResolutionUnit()
{
    return kUnitDpi;
}

double ToPercent(double reference, double value);
double FromPercent(double reference, double percent);
// A length in mm, cm, inch, pica or point in inches; any other unit gives 0.
double ToInches(double value, MeasureUnit unit);
// A length between two length units. A target that is not mm, cm, pica or
// point gives inches.
double ConvertLength(double value, MeasureUnit from, MeasureUnit to);
// A pixel count printed at a resolution (pixels per inch) as a length in
// `to` (as ConvertLength). A resolution that is not positive gives 0.
double PixelsToLength(double pixels, double pixelsPerInch, MeasureUnit to);

// True for the horizontal ones (0, 2, 4) of the resize document's six size fields.
bool IsHorizontalSizeField(int index);

// Bytes of a width x height image in `format`, rounded to the nearest byte.
int64_t ImageByteSize(int width, int height, const PixelFormat& format);

// The label of a unit: abbreviated as stored in the settings ("inch", "%",
// "dpi"), or in full and translated for display. "" for kUnitNone and above.
wxString GetUnitLabel(MeasureUnit unit, bool abbreviated);

// Reads a unit name as stored in the settings. A text matches a name when it
// is the start of it (so "pic" is pica, while "pi" is already pixels), and
// the first match in the table wins; no match gives pixels. The mode then
// turns the result into a unit of the wanted group. Always true.
bool ParseUnitName(std::string_view text, MeasureUnit& unit, int mode);
bool ParseUnitName(const wxString& text, MeasureUnit& unit, int mode);

// A number with at least `minIntegerDigits` integer digits and between
// `minDecimals` and `maxDecimals` decimals, halves rounded away from zero and
// trailing zeros dropped down to the minimum. The decimal separator is always
// a point, whatever the locale.
wxString FormatNumber(double value, int minIntegerDigits, int minDecimals, int maxDecimals);

// Reads a number typed by the user or made by FormatNumber: a point is always
// accepted as the decimal separator, the locale's separator too. Surrounding
// blanks are ignored. False (value unchanged) when the text is no number.
bool ParseNumber(const wxString& text, double& value);

// Choice controls listing the units of a group by their full labels; the
// percent unit only with bit 0 of `flags`. They start on the group's default.
wxChoice* CreateUnitChoice(wxWindow* parent, int id, int flags, UnitGroup group);
wxChoice* CreateLengthUnitChoice(wxWindow* parent, int id, int flags);
// kUnitNone clears the selection; a unit of another group selects the default.
void SelectUnitInChoice(wxChoice* choice, MeasureUnit unit, UnitGroup group);
// kUnitNone when nothing is selected.
MeasureUnit GetChoiceUnit(const wxChoice* choice, UnitGroup group);
MeasureUnit GetChoiceLengthUnit(const wxChoice* choice);

}  // namespace vex
