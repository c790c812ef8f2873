#pragma once
// The wanted output size of a resize, as the user typed it: six independent
// fields (pixel width and height, print width and height, horizontal and
// vertical resolution), each with its own unit, plus a proportion mode.
// Nothing is resolved when a field is set; every reader resolves the fields
// against the oriented source on demand, so a typed number and unit are
// always shown back exactly as typed.
#include <array>
#include <cmath>

#include "vex/measureunit.h"

// Indices of the six size fields. The even ones are horizontal.
enum SizeField : int {
    kSizePixelWidth = 0,
    kSizePixelHeight = 1,
    kSizePrintWidth = 2,
    kSizePrintHeight = 3,
    kSizeResolutionX = 4,
    kSizeResolutionY = 5,
    kSizeFieldCount = 6,
};

// Proportion modes. 0 (and any other value) behaves like kAspectFree.
enum AspectMode : int {
    kAspectHeightFollowsWidth = 1,
    kAspectWidthFollowsHeight = 2,
    kAspectFree = 3,
};

inline constexpr double kUnsetSize = -1.0;
// The largest side of an output image in pixels.
inline constexpr double kMaxPixelSize = 30000.0;
// The smallest number the size controls accept. A set value below it is read
// as this, so that a typed 0 never leads to a division by zero.
inline constexpr double kMinSizeValue = 0.01;

struct SizeFields {
    std::array<double, kSizeFieldCount> values{kUnsetSize, kUnsetSize, kUnsetSize,
                                               kUnsetSize, kUnsetSize, kUnsetSize};
    std::array<vex::MeasureUnit, kSizeFieldCount> units{vex::kUnitNone, vex::kUnitNone, vex::kUnitNone,
                                                        vex::kUnitNone, vex::kUnitNone, vex::kUnitNone};

    bool operator==(const SizeFields& other) const = default;

    // A value below 0 means "not set"; so does a value that is no finite
    // number, which no setter accepts but arithmetic on a huge one can make.
    bool IsSet(int field) const { return values[field] >= 0.0 && std::isfinite(values[field]); }
    // The same wanted size: the same fields set, to the same values in the
    // same units. The unit an unset field keeps does not count.
    bool SameSizes(const SizeFields& other) const;
    // Every value unset, every unit none.
    void Clear() { *this = SizeFields(); }
    // After a quarter turn: the values of each pair (width/height of pixels,
    // of print size and of resolution) trade places. A unit moves only with a
    // set value, so a field left unset keeps the unit it had.
    void SwapAxes();
};

// A quarter turn exchanges "height follows width" and "width follows height".
int SwapAspectModeAxes(int mode);

// The oriented source the fields are resolved against.
struct SizeSource {
    double width = 0.0;   // pixels
    double height = 0.0;  // pixels
    double dpi = 0.0;     // horizontal resolution; not positive: the decoders' default
};

// The output in pixels and its resolution, each side within 1..kMaxPixelSize
// and the resolution a positive finite number.
struct ResolvedSizes {
    double pixelWidth = 1.0;
    double pixelHeight = 1.0;
    double dpi = 0.0;
    // Whether the limits made a side, or the resolution, other than the
    // fields asked for. Such a value reads back as it will be written, not
    // as it was typed.
    bool widthLimited = false;
    bool heightLimited = false;
    bool dpiReplaced = false;
    // The sides the fields ask for before the limits: with a proportion
    // mode, the following side as the picture's shape makes it, however
    // large. NaN when the source has no pixels.
    double wantedWidth = 0.0;
    double wantedHeight = 0.0;
    SizeSource source;  // with a usable resolution

    // Whether a side asks for more than kMaxPixelSize, so that the output is
    // smaller than asked for (and, with both sides given, of another shape).
    bool ExceedsMaxPixelSize() const { return wantedWidth > kMaxPixelSize || wantedHeight > kMaxPixelSize; }
};

// With a proportion mode set, a side beyond the limit scales both sides by
// one factor, so the picture keeps its shape: the larger side becomes
// kMaxPixelSize. Each side is still at least 1 pixel. A resolution that
// works out as no positive finite number is the source's, and one below
// kMinSizeValue is kMinSizeValue.
ResolvedSizes ResolveSizes(const SizeFields& fields, int aspectMode, const SizeSource& source);

// The value of one field for the resolved sizes, in `unit`. An invalid unit
// means the default of the field's group (pixels, inch, dpi). When the field
// is set in that very unit its stored value comes back unchanged, so numbers
// are not converted back and forth, unless the limits changed what it asked
// for (then the resolved value comes back, as it will be written); a stored
// pixel count is still held within 1..kMaxPixelSize. A unit of another group
// gives 0.
double ReportSize(const SizeFields& fields, const ResolvedSizes& sizes, int field, vex::MeasureUnit unit);

// The pieces of the resolution, open for tests and for callers that convert
// a single typed value.
// A pixel-field value in pixels: percent of `base`, any other unit as is.
double PixelValueInPixels(double base, double value, vex::MeasureUnit unit);
// A print-field value in inches; percent is of `baseInches`. Units that are
// no length give -1. An invalid unit counts as inch.
double PrintValueInInches(double baseInches, double value, vex::MeasureUnit unit);
// A resolution-field value in dots per inch; percent is of `sourceDpi`. A unit
// outside the resolution group counts as dpi.
double ResolutionInDpi(double sourceDpi, double value, vex::MeasureUnit unit);
// A value in any unit as pixels, given the pixel base, the print base in
// inches and the resolution. A pixel value whose whole part is -1 means
// "follow the print size".
double ValueToPixels(double pixelBase, double printBaseInches, double value, double dpi,
                     vex::MeasureUnit unit);
