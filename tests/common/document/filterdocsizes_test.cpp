// Resolving the six typed size fields into output pixels, print size and
// resolution.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "common/document/filterdocsizes.h"

using namespace vex;

namespace {

// The source most cases use: 1000 x 500 pixels at 72 dpi.
constexpr SizeSource kSource{1000.0, 500.0, 72.0};

// One entry for Fields: a field index with the value and unit to store in it.
struct FieldValue {
    int field;
    double value;
    MeasureUnit unit;
};

// Builds SizeFields with the listed fields set and every other field as a default SizeFields
// leaves it; a field listed twice keeps its last entry.
SizeFields Fields(std::initializer_list<FieldValue> set)
{
    SizeFields fields;
    for (const FieldValue& f : set) {
        fields.values[f.field] = f.value;
        fields.units[f.field] = f.unit;
    }
    return fields;
}

// One parameter row: the fields typed, the proportion mode, and the pixels, resolution and print
// inches that must result.
struct ResolveCase {
    std::string name;
    SizeFields fields;
    int mode;
    double width, height, dpi;
    // The print size as read back in inches.
    double inchesWide, inchesHigh;
};

// Inches of a side of the source at its 72 dpi: most outputs keep them.
constexpr double kSourceInchesW = 1000.0 / 72;
constexpr double kSourceInchesH = 500.0 / 72;

class ResolveSizesTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveSizesTest, GivesPixelsAndResolution)
{
    const ResolveCase& c = GetParam();
    // ResolveSizes turns the typed fields, the mode and the source into output pixels and a
    // resolution; ReportSize then reads any field back in a chosen unit.
    const ResolvedSizes r = ResolveSizes(c.fields, c.mode, kSource);
    EXPECT_NEAR(r.pixelWidth, c.width, 1e-6);
    EXPECT_NEAR(r.pixelHeight, c.height, 1e-6);
    EXPECT_NEAR(r.dpi, c.dpi, 1e-6);
    EXPECT_NEAR(ReportSize(c.fields, r, kSizePrintWidth, kUnitInch) * r.dpi, r.pixelWidth, 1e-6)
        << "print width, resolution and pixels must agree unless the print width is stored";
    EXPECT_NEAR(ReportSize(c.fields, r, kSizePrintWidth, kUnitInch), c.inchesWide, 1e-9);
    EXPECT_NEAR(ReportSize(c.fields, r, kSizePrintHeight, kUnitInch), c.inchesHigh, 1e-9);
}

// Worked rows: 254 mm is 10 inches, so 1000 pixels across it make 100 dpi, and the free height
// keeps its 500/72 inches, 694.4 pixels; 1000 pixels at a typed 300 dpi leave the height at 500 x
// 300 / 72; 100 dpcm is 254 dpi, scaling both sides by 254/72; 200 % of 72 dpi is 144, doubling
// both; 5 inches tall at 72 dpi is 360 pixels, and the following width 720.
const ResolveCase kResolveCases[] = {
    {"NothingSetIsTheSource", SizeFields(), kAspectFree, 1000, 500, 72, kSourceInchesW, kSourceInchesH},
    {"PercentWidthHeightFollows", Fields({{kSizePixelWidth, 200, kUnitPercent}}), kAspectHeightFollowsWidth,
     2000, 1000, 72, 2000.0 / 72, 1000.0 / 72},
    {"PrintWidthAtTypedResolution",
     Fields({{kSizePrintWidth, 10, kUnitInch}, {kSizeResolutionX, 300, kUnitDpi}}), kAspectHeightFollowsWidth,
     3000, 1500, 300, 10, 5},
    {"PrintWidthAloneKeepsSourceResolution", Fields({{kSizePrintWidth, 254, kUnitMm}}), kAspectFree, 720, 500,
     72, 10, kSourceInchesH},
    {"PixelAndPrintWidthGiveResolution",
     Fields({{kSizePrintWidth, 254, kUnitMm}, {kSizePixelWidth, 1000, kUnitPixels}}), kAspectFree, 1000,
     500.0 * 100 / 72, 100, 10, kSourceInchesH},
    {"PixelAndPrintHeightGiveResolution",
     Fields({{kSizePrintHeight, 5, kUnitInch}, {kSizePixelHeight, 1000, kUnitPixels}}), kAspectFree,
     1000.0 * 200 / 72, 1000, 200, kSourceInchesW, 5},
    {"TypedResolutionScalesTheFreeSide",
     Fields({{kSizePixelWidth, 1000, kUnitPixels}, {kSizeResolutionX, 300, kUnitDpi}}), kAspectFree, 1000,
     500.0 * 300 / 72, 300, 1000.0 / 300, kSourceInchesH},
    {"PrintWidthOverridesPixelWidthAtTypedResolution",
     Fields({{kSizePixelWidth, 1000, kUnitPixels},
             {kSizePrintWidth, 10, kUnitInch},
             {kSizeResolutionX, 300, kUnitDpi}}),
     kAspectFree, 3000, 500.0 * 300 / 72, 300, 10, kSourceInchesH},
    {"WidthAboveLimit", Fields({{kSizePixelWidth, 40000, kUnitPixels}}), kAspectFree, 30000, 500, 72,
     30000.0 / 72, kSourceInchesH},
    {"WidthBelowOne", Fields({{kSizePixelWidth, 0.2, kUnitPixels}}), kAspectFree, 1, 500, 72, 1.0 / 72,
     kSourceInchesH},
    {"ModeTwoWidthFollowsHeight", Fields({{kSizePixelHeight, 250, kUnitPixels}}), kAspectWidthFollowsHeight,
     500, 250, 72, 500.0 / 72, 250.0 / 72},
    {"ModeOneHeightFollowsWidth", Fields({{kSizePixelWidth, 2000, kUnitPixels}}), kAspectHeightFollowsWidth,
     2000, 1000, 72, 2000.0 / 72, 1000.0 / 72},
    {"ModeOneOverridesATypedHeight",
     Fields({{kSizePixelWidth, 2000, kUnitPixels}, {kSizePixelHeight, 300, kUnitPixels}}),
     kAspectHeightFollowsWidth, 2000, 1000, 72, 2000.0 / 72, 1000.0 / 72},
    {"ModeTwoOverridesATypedWidth",
     Fields({{kSizePixelWidth, 300, kUnitPixels}, {kSizePixelHeight, 250, kUnitPixels}}),
     kAspectWidthFollowsHeight, 500, 250, 72, 500.0 / 72, 250.0 / 72},
    {"ModeTwoFollowsAPercentHeight", Fields({{kSizePixelHeight, 50, kUnitPercent}}),
     kAspectWidthFollowsHeight, 500, 250, 72, 500.0 / 72, 250.0 / 72},
    {"ModeTwoFollowsAPrintHeight", Fields({{kSizePrintHeight, 5, kUnitInch}}), kAspectWidthFollowsHeight, 720,
     360, 72, 10, 5},
    {"ModeThreeSidesFree", Fields({{kSizePixelWidth, 2000, kUnitPixels}}), kAspectFree, 2000, 500, 72,
     2000.0 / 72, kSourceInchesH},
    {"ModeZeroLikeThree", Fields({{kSizePixelWidth, 2000, kUnitPixels}}), 0, 2000, 500, 72, 2000.0 / 72,
     kSourceInchesH},
    {"ModeOneHeightClampedToo", Fields({{kSizePixelWidth, 30000, kUnitPixels}}), kAspectHeightFollowsWidth,
     30000, 15000, 72, 30000.0 / 72, 15000.0 / 72},
    // The following width would be 40000: both sides shrink by one factor
    // rather than the picture being stretched to 30000 x 20000.
    {"ModeTwoKeepsProportionsAtTheLimit", Fields({{kSizePixelHeight, 20000, kUnitPixels}}),
     kAspectWidthFollowsHeight, 30000, 15000, 72, 30000.0 / 72, 15000.0 / 72},
    // Every print unit, one inch each at the source's 72 dpi.
    {"PrintCm", Fields({{kSizePrintWidth, 2.54, kUnitCm}}), kAspectFree, 72, 500, 72, 1, kSourceInchesH},
    {"PrintPica", Fields({{kSizePrintWidth, 6, kUnitPica}}), kAspectFree, 72, 500, 72, 1, kSourceInchesH},
    {"PrintPoint", Fields({{kSizePrintWidth, 72, kUnitPoint}}), kAspectFree, 72, 500, 72, 1, kSourceInchesH},
    {"PrintPercentOfSourcePrintSize", Fields({{kSizePrintHeight, 50, kUnitPrintPercent}}), kAspectFree, 1000,
     250, 72, kSourceInchesW, 250.0 / 72},
    // Every resolution unit, nothing else set: the pixels follow the scale
    // and the print size stays.
    {"ResolutionDpi", Fields({{kSizeResolutionX, 36, kUnitDpi}}), kAspectFree, 500, 250, 36, kSourceInchesW,
     kSourceInchesH},
    {"ResolutionDpcm", Fields({{kSizeResolutionX, 100, kUnitDpcm}}), kAspectFree, 1000.0 * 254 / 72,
     500.0 * 254 / 72, 254, kSourceInchesW, kSourceInchesH},
    {"ResolutionPercent", Fields({{kSizeResolutionX, 200, kUnitResolutionPercent}}), kAspectFree, 2000, 1000,
     144, kSourceInchesW, kSourceInchesH},
    {"VerticalResolutionIsNotRead", Fields({{kSizeResolutionY, 36, kUnitDpi}}), kAspectFree, 1000, 500, 72,
     kSourceInchesW, kSourceInchesH},
    // Units that do not fit their field.
    {"PixelWidthInInchesCountsAsPixels", Fields({{kSizePixelWidth, 500, kUnitInch}}), kAspectFree, 500, 500,
     72, 500.0 / 72, kSourceInchesH},
    {"PixelWidthWithoutUnitCountsAsPixels", Fields({{kSizePixelWidth, 500, kUnitNone}}), kAspectFree, 500,
     500, 72, 500.0 / 72, kSourceInchesH},
    {"PrintWidthWithoutUnitCountsAsInches", Fields({{kSizePrintWidth, 10, kUnitNone}}), kAspectFree, 720, 500,
     72, 10, kSourceInchesH},
    {"ResolutionInMmCountsAsDpi", Fields({{kSizeResolutionX, 144, kUnitMm}}), kAspectFree, 2000, 1000, 144,
     kSourceInchesW, kSourceInchesH},
};

// The name of each row becomes the test name, so names must be unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveSizesTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return info.param.name; });

// Whole pixels of a resolved side, as the document hands them to a job.
double WholePixels(double side)
{
    // The millionth subtracted before ceil keeps floating error from adding a pixel: 1000.0000004
    // gives 1000, while 23181.818 gives 23182.
    return std::ceil(side - 0.000001);
}

TEST(ResolveSizes, KeptProportionsSurviveTheSizeLimit)
{
    // A portrait page scan, 8.5 x 11 inches at 300 dpi, asked in every way
    // for more than the limit allows: the height reaches the limit and the
    // width keeps the page's shape, and the print size reads back as what
    // will be written.
    constexpr SizeSource kPage{2550.0, 3300.0, 300.0};
    struct Case {
        const char* name;
        SizeFields fields;
        int mode;
    };
    // The requests are 30000 and 76500 pixels wide, 36000 pixels wide, and 45000 tall; with the
    // other side following, the height reaches 30000 and the width 30000 x 2550 / 3300 = 23181.8.
    const Case cases[] = {
        {"30000 pixels wide", Fields({{kSizePixelWidth, 30000, kUnitPixels}}), kAspectHeightFollowsWidth},
        {"3000 percent wide", Fields({{kSizePixelWidth, 3000, kUnitPercent}}), kAspectHeightFollowsWidth},
        {"120 inches wide at 300 dpi",
         Fields({{kSizePrintWidth, 120, kUnitInch}, {kSizeResolutionX, 300, kUnitDpi}}),
         kAspectHeightFollowsWidth},
        {"150 inches tall at 300 dpi",
         Fields({{kSizePrintHeight, 150, kUnitInch}, {kSizeResolutionX, 300, kUnitDpi}}),
         kAspectWidthFollowsHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedSizes r = ResolveSizes(c.fields, c.mode, kPage);
        EXPECT_EQ(WholePixels(ReportSize(c.fields, r, kSizePixelWidth, kUnitPixels)), 23182);
        EXPECT_EQ(WholePixels(ReportSize(c.fields, r, kSizePixelHeight, kUnitPixels)), 30000);
        // The print sizes come from the unrounded sides at 300 dpi: 23181.8 / 300 = 77.27 inches
        // wide and 30000 / 300 = 100 inches tall.
        EXPECT_DOUBLE_EQ(ReportSize(c.fields, r, kSizePrintWidth, kUnitInch), 30000.0 * 2550 / 3300 / 300);
        EXPECT_DOUBLE_EQ(ReportSize(c.fields, r, kSizePrintHeight, kUnitInch), 100.0);
        // In percent the width reads against the source's 2550 and gives 909.09 %, the same as the
        // height's 30000 of 3300.
        EXPECT_DOUBLE_EQ(ReportSize(c.fields, r, kSizePixelWidth, kUnitPercent), 100.0 * 30000 / 3300);
        // Exactly 300: the typed resolution, or the page's own for the pixel and percent requests.
        EXPECT_EQ(ReportSize(c.fields, r, kSizeResolutionX, kUnitDpi), 300.0);
    }
}

TEST(ResolveSizes, TheSizeAskedForIsKeptBesideTheLimitedOne)
{
    // The sides before the limit tell a caller that the output will not be
    // what was asked for, also where the side that was asked for is
    // unchanged: 1 pixel wide stays 1 pixel wide, only the height is cut.
    constexpr SizeSource kTall{1.0, 100000.0, 96.0};
    // On the 1 x 100000 source a width of 1 asks a height of 100000 and 3 asks 300000, both over
    // the limit; a height of 30000 asks a width of 0.3, under a pixel but not over the limit, so
    // it does not count as exceeding.
    const struct {
        const char* name;
        SizeFields fields;
        int mode;
        double wantedWidth;
        double wantedHeight;
        bool exceeds;
    } cases[] = {
        {"1 pixel wide", Fields({{kSizePixelWidth, 1, kUnitPixels}}), kAspectHeightFollowsWidth, 1, 100000,
         true},
        {"3 pixels wide", Fields({{kSizePixelWidth, 3, kUnitPixels}}), kAspectHeightFollowsWidth, 3, 300000,
         true},
        {"30000 pixels tall", Fields({{kSizePixelHeight, 30000, kUnitPixels}}), kAspectWidthFollowsHeight,
         0.3, 30000, false},
        {"both sides free",
         Fields({{kSizePixelWidth, 40000, kUnitPixels}, {kSizePixelHeight, 10, kUnitPixels}}), kAspectFree,
         40000, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedSizes r = ResolveSizes(c.fields, c.mode, kTall);
        EXPECT_DOUBLE_EQ(r.wantedWidth, c.wantedWidth);
        EXPECT_DOUBLE_EQ(r.wantedHeight, c.wantedHeight);
        EXPECT_EQ(r.ExceedsMaxPixelSize(), c.exceeds);
        // In every case here the height ends at or below the limit, whatever was asked.
        EXPECT_LE(r.pixelHeight, kMaxPixelSize);
    }
}

TEST(ResolveSizes, EveryWayOfAskingKeepsLimitsProportionsAndReadsBackWhatIsWritten)
{
    // Sources of every shape, a size asked through each kind of field, from
    // far below a pixel to far beyond the limit, in each proportion mode.
    const SizeSource sources[] = {
        {4000, 3000, 300},  // landscape
        {2550, 3300, 72},   // portrait
        {1000, 1000, 96},   // square
        {1, 1, 72},         // a single pixel
    };
    // How the leading side is typed: in pixels, in percent, in inches with 72 dpi typed, or in
    // centimetres with 300 dpi typed.
    enum Lead { kLeadPixels, kLeadPercent, kLeadInchesAt72, kLeadCmAt300 };
    const Lead leads[] = {kLeadPixels, kLeadPercent, kLeadInchesAt72, kLeadCmAt300};
    // On the 4000-wide source 1e5 asks 400 million pixels, and on the single-pixel source 1e-4
    // asks a ten-thousandth of one.
    const double factors[] = {1e-4, 0.5, 3, 40, 1e5};  // of the leading source side
    const int modes[] = {kAspectHeightFollowsWidth, kAspectWidthFollowsHeight, kAspectFree};

    // 4 sources, 4 leads, 5 factors and 3 modes: 240 combinations.
    for (const SizeSource& source : sources) {
        for (const Lead lead : leads) {
            for (const double factor : factors) {
                for (const int mode : modes) {
                    SCOPED_TRACE(testing::Message()
                                 << "source " << source.width << " x " << source.height << ", lead " << lead
                                 << ", factor " << factor << ", mode " << mode);
                    // Only in kAspectWidthFollowsHeight is the height typed; the free mode types
                    // the width as kAspectHeightFollowsWidth does.
                    const bool heightLeads = mode == kAspectWidthFollowsHeight;
                    const double pixels = factor * (heightLeads ? source.height : source.width);
                    const int pixelField = heightLeads ? kSizePixelHeight : kSizePixelWidth;
                    const int printField = heightLeads ? kSizePrintHeight : kSizePrintWidth;
                    SizeFields fields;
                    int typedField = pixelField;
                    switch (lead) {
                    case kLeadPixels:
                        fields = Fields({{pixelField, pixels, kUnitPixels}});
                        break;
                    case kLeadPercent:
                        fields = Fields({{pixelField, 100 * factor, kUnitPercent}});
                        break;
                    case kLeadInchesAt72:
                        fields =
                            Fields({{printField, pixels / 72, kUnitInch}, {kSizeResolutionX, 72, kUnitDpi}});
                        typedField = printField;
                        break;
                    case kLeadCmAt300:
                        fields = Fields(
                            {{printField, pixels / 300 * 2.54, kUnitCm}, {kSizeResolutionX, 300, kUnitDpi}});
                        typedField = printField;
                        break;
                    }
                    const ResolvedSizes r = ResolveSizes(fields, mode, source);
                    const double width = ReportSize(fields, r, kSizePixelWidth, kUnitPixels);
                    const double height = ReportSize(fields, r, kSizePixelHeight, kUnitPixels);
                    const double dpi = ReportSize(fields, r, kSizeResolutionX, kUnitDpi);
                    EXPECT_GE(width, 1.0);
                    EXPECT_LE(width, kMaxPixelSize);
                    EXPECT_GE(height, 1.0);
                    EXPECT_LE(height, kMaxPixelSize);
                    EXPECT_TRUE(dpi > 0.0 && std::isfinite(dpi)) << dpi;

                    // Free mode leaves the untyped side at the source size, so only the following
                    // modes are checked for shape.
                    if (mode != kAspectFree) {
                        // The smaller side, in whole pixels, against the
                        // larger one in the source's proportions.
                        const double w = WholePixels(width);
                        const double h = WholePixels(height);
                        // The smaller side is computed from the larger, so the one-pixel tolerance
                        // covers the rounding up of both.
                        if (source.width >= source.height)
                            EXPECT_NEAR(h, w * source.height / source.width, 1.0);
                        else
                            EXPECT_NEAR(w, h * source.width / source.height, 1.0);
                    }

                    // What is read back is what will be written.
                    EXPECT_NEAR(ReportSize(fields, r, kSizePrintWidth, kUnitInch), width / dpi,
                                1e-9 * width / dpi);
                    EXPECT_NEAR(ReportSize(fields, r, kSizePrintHeight, kUnitInch), height / dpi,
                                1e-9 * height / dpi);
                    const bool typedHorizontal =
                        typedField == kSizePixelWidth || typedField == kSizePrintWidth;
                    const double typedPixels = typedHorizontal ? width : height;
                    const double typedSourceSide = typedHorizontal ? source.width : source.height;
                    // The typed field must read back what will be written, in its own unit:
                    // percent of the typed source side, pixels over the resolution in inches,
                    // times 2.54 in centimetres; on the 2550 x 3300 source, height leading at
                    // factor 40 in percent asks 4000 %, clamps to 30000 and reads back 100 x 30000
                    // / 3300 = 909.09 %.
                    double expected = typedPixels;
                    if (lead == kLeadPercent)
                        expected = 100 * typedPixels / typedSourceSide;
                    else if (lead == kLeadInchesAt72)
                        expected = typedPixels / dpi;
                    else if (lead == kLeadCmAt300)
                        expected = typedPixels / dpi * 2.54;
                    // The tolerance is one part in a billion of the expected reading, so it scales
                    // from the tiny requests up to the clamped ones.
                    EXPECT_NEAR(ReportSize(fields, r, typedField, fields.units[typedField]), expected,
                                1e-9 * expected);
                }
            }
        }
    }
}

TEST(ResolveSizes, ResolutionIsAlwaysOneAFileCanHoldAndReadsBackAsUsed)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        SizeFields fields;
        double dpi;
    };
    // A stored 0 dpcm is raised to kMinSizeValue in its own unit and so reads kMinSizeValue x 2.54
    // in dpi; 1e308 % of 1000 pixels over 1 inch overflows to an infinite resolution, as does
    // 1e308 dpcm times 2.54, so both fall back to 72.
    const Case cases[] = {
        // A stored resolution below the smallest accepted value is used as
        // that value, and must read back as it too.
        {"stored 1e-300 dpi", Fields({{kSizeResolutionX, 1e-300, kUnitDpi}}), kMinSizeValue},
        {"stored 0 dpcm", Fields({{kSizeResolutionX, 0, kUnitDpcm}}), kMinSizeValue * 2.54},
        // Finite numbers whose resolution works out as no number: the
        // source's resolution.
        {"percent overflowing with a print width",
         Fields({{kSizePixelWidth, 1e308, kUnitPercent}, {kSizePrintWidth, 1, kUnitInch}}), 72},
        {"resolution overflowing", Fields({{kSizeResolutionX, 1e308, kUnitDpcm}}), 72},
        {"print field in pixels with a pixel width",
         Fields({{kSizePixelWidth, 1000, kUnitPixels}, {kSizePrintWidth, 10, kUnitPixels}}), 72},
        // Values no setter accepts, written straight into the fields, are
        // not set.
        {"infinite pixel and print width",
         Fields({{kSizePixelWidth, inf, kUnitPixels}, {kSizePrintWidth, inf, kUnitInch}}), 72},
        {"infinite resolution", Fields({{kSizeResolutionX, inf, kUnitDpi}}), 72},
        {"NaN resolution", Fields({{kSizeResolutionX, nan, kUnitDpi}}), 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedSizes r = ResolveSizes(c.fields, kAspectHeightFollowsWidth, kSource);
        EXPECT_DOUBLE_EQ(r.dpi, c.dpi);
        EXPECT_DOUBLE_EQ(ReportSize(c.fields, r, kSizeResolutionX, kUnitDpi), c.dpi);
        // Read in its stored unit the resolution matches a reading made with no fields at all, so
        // an out-of-range stored number is not echoed back; the reading is the value used.
        EXPECT_DOUBLE_EQ(ReportSize(c.fields, r, kSizeResolutionX, c.fields.units[kSizeResolutionX]),
                         ReportSize(SizeFields(), r, kSizeResolutionX, c.fields.units[kSizeResolutionX]));
        // The pixel sides stay between 1 and the limit whatever the resolution did.
        EXPECT_GE(r.pixelWidth, 1.0);
        EXPECT_LE(r.pixelWidth, kMaxPixelSize);
        EXPECT_GE(r.pixelHeight, 1.0);
        EXPECT_LE(r.pixelHeight, kMaxPixelSize);
    }
}

TEST(SizeFields, NonFiniteValuesAreNotSet)
{
    SizeFields fields;
    fields.values[kSizePixelWidth] = std::numeric_limits<double>::infinity();
    fields.values[kSizePixelHeight] = std::numeric_limits<double>::quiet_NaN();
    // Zero is finite and counts as set; NaN and infinity do not.
    fields.values[kSizePrintWidth] = 0;
    EXPECT_FALSE(fields.IsSet(kSizePixelWidth));
    EXPECT_FALSE(fields.IsSet(kSizePixelHeight));
    EXPECT_TRUE(fields.IsSet(kSizePrintWidth));
}

TEST(SizeFields, SameSizesIgnoresTheUnitsOfUnsetFields)
{
    const SizeFields typed = Fields({{kSizePixelWidth, 2000, kUnitPixels}});
    SizeFields otherUnsetUnit = typed;
    // A unit on an unset field is ignored by SameSizes.
    otherUnsetUnit.units[kSizePixelHeight] = kUnitPixels;
    EXPECT_TRUE(typed.SameSizes(otherUnsetUnit));
    EXPECT_TRUE(typed.SameSizes(typed));

    SizeFields otherUnit = typed;
    otherUnit.units[kSizePixelWidth] = kUnitPercent;
    EXPECT_FALSE(typed.SameSizes(otherUnit));
    SizeFields otherValue = typed;
    // A change of 0.000148 in a set value already counts as different.
    otherValue.values[kSizePixelWidth] = 2000.000148;
    EXPECT_FALSE(typed.SameSizes(otherValue));
    EXPECT_FALSE(typed.SameSizes(SizeFields()));
}

TEST(ResolveSizes, PrintWidthInPixelUnitsResolvesToOnePixel)
{
    // A print field holding a pixel unit is no length: it counts as -1 inch,
    // a side below 1 pixel.
    const SizeFields fields = Fields({{kSizePrintWidth, 10, kUnitPixels}});
    const ResolvedSizes r = ResolveSizes(fields, kAspectFree, kSource);
    // -1 inch at 72 dpi is under a pixel and raised to 1; the free height keeps 500.
    EXPECT_EQ(r.pixelWidth, 1.0);
    EXPECT_EQ(r.pixelHeight, 500.0);
    // The print width reads back from the single pixel it produced, 1/72 inch, not from the stored
    // 10.
    EXPECT_EQ(ReportSize(fields, r, kSizePrintWidth, kUnitInch), 1.0 / 72);
}

TEST(ResolveSizes, ZeroPrintSizeOrResolutionStaysFinite)
{
    // The controls never go below 0.01, and neither does the resolution, so a
    // 0 typed or stored elsewhere must not divide by zero.
    const std::pair<const char*, SizeFields> cases[] = {
        {"print width 0 with pixel width",
         Fields({{kSizePixelWidth, 1000, kUnitPixels}, {kSizePrintWidth, 0, kUnitInch}})},
        {"print height 0 with pixel height",
         Fields({{kSizePixelHeight, 500, kUnitPixels}, {kSizePrintHeight, 0, kUnitCm}})},
        {"resolution 0", Fields({{kSizeResolutionX, 0, kUnitDpi}})},
        {"pixel width 0 with print width",
         Fields({{kSizePixelWidth, 0, kUnitPixels}, {kSizePrintWidth, 2, kUnitInch}})},
    };
    for (const auto& [name, fields] : cases) {
        SCOPED_TRACE(name);
        const ResolvedSizes r = ResolveSizes(fields, kAspectFree, kSource);
        EXPECT_TRUE(std::isfinite(r.dpi));
        EXPECT_GT(r.dpi, 0.0);
        for (int field : {kSizePrintWidth, kSizePrintHeight}) {
            // Read with empty fields, so the print sizes come from the resolved pixels and dpi
            // alone.
            const double inches = ReportSize(SizeFields(), r, field, kUnitInch);
            EXPECT_TRUE(std::isfinite(inches));
            EXPECT_GT(inches, 0.0);
        }
        EXPECT_GE(r.pixelWidth, 1.0);
        EXPECT_LE(r.pixelWidth, kMaxPixelSize);
    }
    const ResolvedSizes r =
        ResolveSizes(Fields({{kSizePixelWidth, 1000, kUnitPixels}, {kSizePrintWidth, 0, kUnitInch}}),
                     kAspectFree, kSource);
    // A zero print width is used as kMinSizeValue inches, so 1000 pixels across it give 1000 /
    // kMinSizeValue dpi while the width stays 1000.
    EXPECT_DOUBLE_EQ(r.dpi, 1000 / kMinSizeValue);
    EXPECT_DOUBLE_EQ(r.pixelWidth, 1000);
}

TEST(ResolveSizes, SourceWithoutSizeOrResolution)
{
    // An empty record: every side still resolves into the limits and no
    // reading is infinite.
    const SizeFields fields = Fields({{kSizePixelWidth, 300, kUnitPixels}});
    const ResolvedSizes r = ResolveSizes(fields, kAspectHeightFollowsWidth, SizeSource{0, 0, 0});
    EXPECT_EQ(r.pixelWidth, 300.0);
    // The height follows a source side of 0 and is raised to the one-pixel minimum.
    EXPECT_EQ(r.pixelHeight, 1.0);
    EXPECT_GT(r.dpi, 0.0);
    // Percent of a zero source side reads as 0, not infinite.
    EXPECT_EQ(ReportSize(fields, r, kSizePixelWidth, kUnitPercent), 0.0);
    EXPECT_EQ(ReportSize(fields, r, kSizePrintWidth, kUnitPrintPercent), 0.0);
}

// Readings of a 2000 x 1000 output at 72 dpi (the width typed as 200 %,
// the height following it).
TEST(ReportSize, ConvertsIntoEveryUnitOfTheFieldsGroup)
{
    // 200 % of the 1000-pixel source width is 2000, and the height follows at 1000.
    const SizeFields fields = Fields({{kSizePixelWidth, 200, kUnitPercent}});
    const ResolvedSizes r = ResolveSizes(fields, kAspectHeightFollowsWidth, kSource);
    const double inchesW = 2000.0 / 72;
    const double inchesH = 1000.0 / 72;
    struct Reading {
        int field;
        MeasureUnit unit;
        double expected;
    };
    // Print percent compares with the source's print size at 72 dpi, 2000/72 inches against
    // 1000/72 giving 200 %; resolution percent is 100 because the output keeps the source's 72
    // dpi.
    const Reading readings[] = {
        {kSizePixelWidth, kUnitPixels, 2000},
        {kSizePixelWidth, kUnitPercent, 200},
        {kSizePixelWidth, kUnitNone, 2000},  // the group's default
        {kSizePixelWidth, kUnitInch, 0},     // another group
        {kSizePixelHeight, kUnitPixels, 1000},
        {kSizePixelHeight, kUnitPercent, 200},
        {kSizePrintWidth, kUnitInch, inchesW},
        {kSizePrintWidth, kUnitMm, inchesW * 25.4},
        {kSizePrintWidth, kUnitCm, inchesW * 2.54},
        {kSizePrintWidth, kUnitPica, inchesW * 6},
        {kSizePrintWidth, kUnitPoint, inchesW * 72},
        {kSizePrintWidth, kUnitPrintPercent, 200},
        {kSizePrintWidth, kUnitNone, inchesW},
        {kSizePrintWidth, kUnitPixels, 0},
        {kSizePrintWidth, kUnitDpi, 0},
        {kSizePrintHeight, kUnitInch, inchesH},
        {kSizePrintHeight, kUnitPrintPercent, 200},
        {kSizeResolutionX, kUnitDpi, 72},
        {kSizeResolutionX, kUnitDpcm, 72 / 2.54},
        {kSizeResolutionX, kUnitResolutionPercent, 100},
        {kSizeResolutionX, kUnitMm, 72},  // outside the group: dpi
        {kSizeResolutionX, kUnitNone, 72},
        {kSizeResolutionY, kUnitDpi, 72},
    };
    for (const Reading& reading : readings) {
        SCOPED_TRACE(testing::Message() << "field " << reading.field << " unit " << reading.unit);
        // An absolute tolerance of 1e-9 suits these readings, the largest being 2000 points.
        EXPECT_NEAR(ReportSize(fields, r, reading.field, reading.unit), reading.expected, 1e-9);
    }
}

TEST(ReportSize, StoredValueComesBackUnconvertedInItsOwnUnit)
{
    const SizeFields fields = Fields({{kSizePixelWidth, 1234.567, kUnitPixels},
                                      {kSizePrintWidth, 254.3, kUnitMm},
                                      {kSizeResolutionX, 118.11, kUnitDpcm},
                                      {kSizePixelHeight, 33.3, kUnitPercent}});
    const ResolvedSizes r = ResolveSizes(fields, kAspectFree, kSource);
    // EXPECT_EQ, not a tolerance: a stored value read in its own unit comes back as the same
    // double, with no conversion round trip.
    EXPECT_EQ(ReportSize(fields, r, kSizePixelWidth, kUnitPixels), 1234.567);
    EXPECT_EQ(ReportSize(fields, r, kSizePrintWidth, kUnitMm), 254.3);
    EXPECT_EQ(ReportSize(fields, r, kSizeResolutionX, kUnitDpcm), 118.11);
    EXPECT_EQ(ReportSize(fields, r, kSizePixelHeight, kUnitPercent), 33.3);
    // In another unit the resolved value is converted.
    EXPECT_NEAR(ReportSize(fields, r, kSizeResolutionX, kUnitDpi), 118.11 * 2.54, 1e-9);
    // 33.3 % of the 500-pixel source height is 166.5 pixels.
    EXPECT_NEAR(ReportSize(fields, r, kSizePixelHeight, kUnitPixels), 166.5, 1e-9);
}

TEST(ReportSize, StoredPixelCountIsHeldWithinTheLimits)
{
    // Even in its own unit a stored pixel count reads back held between 1 and 30000: 40000 as
    // 30000 and 0.2 as 1.
    for (const auto& [stored, shown] : {std::pair{40000.0, 30000.0}, std::pair{0.2, 1.0}}) {
        const SizeFields fields = Fields({{kSizePixelWidth, stored, kUnitPixels}});
        const ResolvedSizes r = ResolveSizes(fields, kAspectFree, kSource);
        EXPECT_EQ(ReportSize(fields, r, kSizePixelWidth, kUnitPixels), shown);
    }
}

TEST(SizeFields, SwapAxesMovesUnitsOnlyWithSetValues)
{
    SizeFields fields;
    fields.values[kSizePixelWidth] = 2000;
    fields.units[kSizePixelWidth] = kUnitPixels;
    fields.units[kSizePixelHeight] = kUnitPercent;  // unset, but with a unit
    fields.values[kSizePrintWidth] = 10;
    fields.units[kSizePrintWidth] = kUnitInch;
    fields.values[kSizePrintHeight] = 20;
    fields.units[kSizePrintHeight] = kUnitCm;
    fields.units[kSizeResolutionX] = kUnitDpi;  // both unset
    fields.units[kSizeResolutionY] = kUnitDpcm;

    // Width trades with height and print width with print height; a unit moves along only with a
    // set value, and the resolution fields stay in place.
    fields.SwapAxes();

    EXPECT_EQ(fields.values[kSizePixelWidth], kUnsetSize);
    EXPECT_EQ(fields.units[kSizePixelWidth], kUnitPixels) << "unset after the swap: keeps its unit";
    EXPECT_EQ(fields.values[kSizePixelHeight], 2000);
    EXPECT_EQ(fields.units[kSizePixelHeight], kUnitPixels);
    EXPECT_EQ(fields.values[kSizePrintWidth], 20);
    EXPECT_EQ(fields.units[kSizePrintWidth], kUnitCm);
    EXPECT_EQ(fields.values[kSizePrintHeight], 10);
    EXPECT_EQ(fields.units[kSizePrintHeight], kUnitInch);
    EXPECT_EQ(fields.units[kSizeResolutionX], kUnitDpi);
    EXPECT_EQ(fields.units[kSizeResolutionY], kUnitDpcm);
}

TEST(SizeFields, SwapAspectModeAxes)
{
    EXPECT_EQ(SwapAspectModeAxes(kAspectHeightFollowsWidth), kAspectWidthFollowsHeight);
    EXPECT_EQ(SwapAspectModeAxes(kAspectWidthFollowsHeight), kAspectHeightFollowsWidth);
    EXPECT_EQ(SwapAspectModeAxes(kAspectFree), kAspectFree);
    // Modes other than the two following ones come back unchanged, 0 included.
    EXPECT_EQ(SwapAspectModeAxes(0), 0);
}

TEST(SizeConversions, ValueToPixelsInEveryUnit)
{
    // Pixel base 1000, print base 10 inches, 100 dpi.
    const std::pair<MeasureUnit, std::pair<double, double>> cases[] = {
        {kUnitPixels, {500, 500}},       {kUnitPixels, {-1.5, 10000}}, {kUnitPixels, {-0.5, -0.5}},
        {kUnitPercent, {50, 500}},       {kUnitMm, {25.4, 100}},       {kUnitCm, {2.54, 100}},
        {kUnitInch, {2, 200}},           {kUnitPica, {6, 100}},        {kUnitPoint, {72, 100}},
        {kUnitPrintPercent, {50, 5000}}, {kUnitDpi, {7, 7}},           {kUnitNone, {7, 7}},
    };
    for (const auto& [unit, io] : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << unit << " value " << io.first);
        // Lengths go through inches at 100 dpi: 25.4 mm, 2.54 cm, 6 pica and 72 points are each
        // one inch, 100 pixels; 50 % of the 1000-pixel base is 500; dpi and no unit pass the value
        // through as 7.
        EXPECT_NEAR(ValueToPixels(1000, 10, io.first, 100, unit), io.second, 1e-9);
    }
}

}  // namespace
