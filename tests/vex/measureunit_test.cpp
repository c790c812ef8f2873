// Units, their conversions and names, and the number text of the size fields.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "decimal_comma_locale.h"
#include "vex/measureunit.h"
#include "vex/pixelformat.h"

namespace {

using namespace vex;

// Each row is run through FormatNumber, and a failing row prints its value and the three widths
// (I, m, M), so the row can be found in the table.
TEST(FormatNumber, Table)
{
    const struct {
        double value;
        int minInteger, minDecimals, maxDecimals;
        const wchar_t* expected;
    } cases[] = {
        {2.675, 1, 0, 2, L"2.68"},  // stored just below itself, still rounds up
        {1.5, 3, 2, 4, L"001.50"},  // integer zeros added, decimals kept to the minimum
        {2.0, 1, 0, 3, L"2"},       // a point without decimals goes
        {-0.5, 1, 0, 0, L"-1"},     // halves go away from zero
        {2.5, 1, 0, 0, L"3"},
        {0.125, 1, 0, 2, L"0.13"},
        {5e-13, 1, 0, 2, L"0"},  // tiny values are zero, without a sign
        {-5e-13, 1, 0, 2, L"0"},
        {-0.004, 1, 0, 2, L"0"},  // rounds to zero: no "-0"
        {-12.25, 1, 0, 1, L"-12.3"},
        {12.3, 1, 3, 5, L"12.300"},
        {1234.5678, 1, 0, 2, L"1234.57"},
        {0.5, 0, 0, 2, L"0.5"},
        {0.0, 0, 0, 2, L"0"},
        {1e6, 1, 0, 0, L"1000000"},
        {30000.0, 1, 2, 2, L"30000.00"},
        {7.0, 4, 0, 0, L"0007"},
    };
    for (const auto& c : cases) {
        // For example 1.5 with widths 3, 2 and 4 gives "001.50": three integer digits, and
        // decimals trimmed down to the minimum of two.
        EXPECT_EQ(FormatNumber(c.value, c.minInteger, c.minDecimals, c.maxDecimals), c.expected)
            << c.value << " I=" << c.minInteger << " m=" << c.minDecimals << " M=" << c.maxDecimals;
    }
}

TEST(FormatNumber, OddArgumentsGiveReadableText)
{
    // Negative widths act as zero, so 1.25 rounds to no decimals and gives "1".
    EXPECT_EQ(FormatNumber(1.25, -3, -1, -2), L"1");
    // "1." followed by 60 zeros is 62 characters: the 500 asked for is cut to 60.
    EXPECT_EQ(FormatNumber(1.0, 1, 500, 500).length(), 62u);  // decimals capped at 60
    EXPECT_EQ(FormatNumber(INFINITY, 1, 0, 2), L"inf");
    EXPECT_EQ(FormatNumber(NAN, 1, 0, 2), L"nan");
    // 1e300 comes out as 301 integer digits without exponent form.
    EXPECT_EQ(FormatNumber(1e300, 1, 0, 0).length(), 301u);
}

TEST(FormatNumber, DecimalCommaLocaleChangesNothing)
{
    const vex_test::DecimalCommaLocale locale;
    // The test only means something where a decimal-comma locale exists on the machine.
    if (!locale.active())
        GTEST_SKIP() << "no decimal-comma locale installed";
    // Confirms the C library really switched to a comma, so the point in the results below is not
    // the locale's own.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    EXPECT_EQ(FormatNumber(2.675, 1, 0, 2), L"2.68");
    EXPECT_EQ(FormatNumber(1234.5, 1, 1, 3), L"1234.5");

    double value = 0.0;
    // A point-formatted number parses back to the same value while the comma locale is active.
    EXPECT_TRUE(ParseNumber(FormatNumber(72.25, 1, 0, 2), value));
    EXPECT_DOUBLE_EQ(value, 72.25);
    EXPECT_TRUE(ParseNumber(L"72,5", value));  // what a German user types
    EXPECT_DOUBLE_EQ(value, 72.5);
}

TEST(ParseNumber, AcceptsPointAndBlanksRejectsText)
{
    double value = 9.0;
    EXPECT_TRUE(ParseNumber(L"  2.25 ", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
    EXPECT_TRUE(ParseNumber(L"-3", value));
    EXPECT_DOUBLE_EQ(value, -3.0);

    // Reset so each failing text can be checked to leave the output untouched.
    value = 9.0;
    // Under the default locale a comma is refused, as are a unit suffix, a lone point and an empty
    // text.
    for (const wchar_t* bad : {L"", L"abc", L"2.5cm", L"1,000", L"."}) {
        EXPECT_FALSE(ParseNumber(bad, value)) << bad;
        EXPECT_EQ(value, 9.0) << bad;
    }
}

// The cases show that text matching no name gives the mode's default unit: pixels as is, inches in
// length mode, dpi in resolution mode. Length mode ignores case and "%" is a print percent there.
// Resolution mode turns a length unit into dpi, while length mode keeps a resolution unit.
TEST(ParseUnitName, PrefixesAndModes)
{
    const struct {
        const char* text;
        int mode;
        MeasureUnit expected;
    } cases[] = {
        {"inch", kParseAsIs, kUnitInch},
        {"pi", kParseAsIs, kUnitPixels},  // "pixel" comes first
        {"pic", kParseAsIs, kUnitPica},
        {"mm", kParseResolution, kUnitDpi},
        {"Inch", kParseAsIs, kUnitPixels},  // names are matched exactly
        {"Inch", kParseLength, kUnitInch},
        {"%", kParseLength, kUnitPrintPercent},
        {"%", kParseAsIs, kUnitPercent},
        {"%", kParseResolution, kUnitDpi},
        {"", kParseAsIs, kUnitPixels},
        {"pr", kParseAsIs, kUnitPrintPercent},
        {"millim", kParseAsIs, kUnitMm},
        {"milimeter", kParseAsIs, kUnitMm},
        {"dpcm", kParseLength, kUnitDpcm},  // a resolution stays in length mode
        {"dotsperinch", kParseResolution, kUnitDpi},
        {"point", kParseLength, kUnitPoint},
        {"cm", 7, kUnitCm},  // unknown modes change nothing
        // Longer than every name it starts with: no match, and no byte
        // beyond the name is compared.
        {"inches", kParseAsIs, kUnitPixels},
        {"inches", kParseLength, kUnitInch},
        {"pixels", kParseAsIs, kUnitPixels},
        {"centimeters", kParseLength, kUnitInch},
    };
    for (const auto& c : cases) {
        MeasureUnit unit = kUnitNone;
        // Every text here parses to true, even one matching no name, so only the unit tells the
        // cases apart.
        EXPECT_TRUE(ParseUnitName(c.text, unit, c.mode));
        EXPECT_EQ(unit, c.expected) << '"' << c.text << "\" mode " << c.mode;
    }

    MeasureUnit unit = kUnitNone;
    // The wxString form parses as the narrow text does.
    EXPECT_TRUE(ParseUnitName(wxString(L"cm"), unit, kParseLength));
    EXPECT_EQ(unit, kUnitCm);
}

TEST(ParseUnitName, ReadsBackTheStoredLabels)
{
    const struct {
        MeasureUnit unit;
        int mode;
    } cases[] = {
        {kUnitPixels, kParseAsIs},     {kUnitPercent, kParseAsIs},        {kUnitMm, kParseLength},
        {kUnitCm, kParseLength},       {kUnitInch, kParseLength},         {kUnitPica, kParseLength},
        {kUnitPoint, kParseLength},    {kUnitPrintPercent, kParseLength}, {kUnitDpi, kParseResolution},
        {kUnitDpcm, kParseResolution},
    };
    for (const auto& c : cases) {
        MeasureUnit parsed = kUnitNone;
        // The return value is not checked; the parsed unit alone must equal the one the label came
        // from.
        ParseUnitName(GetUnitLabel(c.unit, true), parsed, c.mode);
        EXPECT_EQ(parsed, c.unit) << GetUnitLabel(c.unit, true).utf8_str().data();
    }
}

TEST(UnitLabels, AbbreviatedFullAndOutOfRange)
{
    EXPECT_EQ(GetUnitLabel(kUnitInch, true), L"inch");
    // The resolution percent shares "%" with the other percent units.
    EXPECT_EQ(GetUnitLabel(kUnitResolutionPercent, true), L"%");
    EXPECT_EQ(GetUnitLabel(kUnitDpi, true), L"dpi");
    EXPECT_EQ(GetUnitLabel(kUnitDpi, false), L"dots per inch");
    EXPECT_EQ(GetUnitLabel(kUnitPrintPercent, false), L"percent");
    EXPECT_EQ(GetUnitLabel(kUnitNone, true), L"");
    EXPECT_EQ(GetUnitLabel(kUnitNone, false), L"");
    // A negative code, like kUnitNone, gives an empty label.
    EXPECT_EQ(GetUnitLabel(static_cast<MeasureUnit>(-1), false), L"");
}

// Codes 0 and 1 are pixel sizes, 2 to 7 print lengths and 8 to 10 resolutions; -1, 11 and 12 are
// invalid with no group. Codes 1, 7 and 10 are not absolute, and IsAbsoluteUnit is true for the
// invalid codes.
TEST(UnitGroups, ClassifyEveryCode)
{
    const struct {
        int code;
        UnitGroup group;
        bool valid, absolute, resolution;
    } cases[] = {
        {-1, kGroupNone, false, true, false},      {0, kGroupPixelSize, true, true, false},
        {1, kGroupPixelSize, true, false, false},  {2, kGroupPrintLength, true, true, false},
        {6, kGroupPrintLength, true, true, false}, {7, kGroupPrintLength, true, false, false},
        {8, kGroupResolution, true, true, true},   {10, kGroupResolution, true, false, true},
        {11, kGroupNone, false, true, false},      {12, kGroupNone, false, true, false},
    };
    for (const auto& c : cases) {
        const auto unit = static_cast<MeasureUnit>(c.code);
        EXPECT_EQ(GetUnitGroup(unit), c.group) << c.code;
        EXPECT_EQ(IsValidUnit(unit), c.valid) << c.code;
        EXPECT_EQ(IsAbsoluteUnit(unit), c.absolute) << c.code;
        EXPECT_EQ(IsResolutionUnit(unit), c.resolution) << c.code;
    }
    EXPECT_EQ(DefaultUnitOfGroup(kGroupPixelSize), kUnitPixels);
    EXPECT_EQ(DefaultUnitOfGroup(kGroupPrintLength), kUnitInch);
    EXPECT_EQ(DefaultUnitOfGroup(kGroupResolution), kUnitDpi);
    // A unit without a group falls back to pixels.
    EXPECT_EQ(DefaultUnitOfGroup(kGroupNone), kUnitPixels);
}

TEST(UnitConversions, LengthsAndPercent)
{
    // Conversions go through inches: 1 inch is 25.4 mm and 72 points are 6 picas.
    EXPECT_DOUBLE_EQ(ConvertLength(1.0, kUnitInch, kUnitMm), 25.4);
    EXPECT_DOUBLE_EQ(ConvertLength(72.0, kUnitPoint, kUnitPica), 6.0);
    // Pixels have no inch length, so they give 0.
    EXPECT_DOUBLE_EQ(ConvertLength(10.0, kUnitPixels, kUnitMm), 0.0);
    // 25.4 mm is 1 inch, and a target that is no length returns that inch value.
    EXPECT_DOUBLE_EQ(ConvertLength(25.4, kUnitMm, kUnitDpi), 1.0);  // a non-length target gives inches
    EXPECT_DOUBLE_EQ(ToInches(2.54, kUnitCm), 1.0);
    EXPECT_DOUBLE_EQ(ToInches(5.0, kUnitPrintPercent), 0.0);
    // ToPercent(200, 50) is 50 / 200 × 100 = 25, and FromPercent reverses it to 50.
    EXPECT_DOUBLE_EQ(ToPercent(200.0, 50.0), 25.0);
    EXPECT_DOUBLE_EQ(FromPercent(200.0, 25.0), 50.0);
}

TEST(UnitConversions, LengthsRoundTripThroughPixels)
{
    const double resolutions[] = {72.0, 96.0, 300.0, 1200.0};
    const MeasureUnit units[] = {kUnitMm, kUnitCm, kUnitInch, kUnitPica, kUnitPoint};
    for (double ppi : resolutions) {
        for (MeasureUnit unit : units) {
            const double length = 123.45;
            // Pixels are inches times ppi; PixelsToLength must divide back to within 1e-9 at every
            // resolution.
            const double pixels = ToInches(length, unit) * ppi;
            EXPECT_NEAR(PixelsToLength(pixels, ppi, unit), length, 1e-9) << unit << " at " << ppi;
        }
    }
    // 300 pixels at 300 ppi are 1 inch, which is 25.4 mm.
    EXPECT_DOUBLE_EQ(PixelsToLength(300.0, 300.0, kUnitMm), 25.4);
    EXPECT_EQ(PixelsToLength(300.0, 0.0, kUnitMm), 0.0);  // no resolution: no length, not infinity
    EXPECT_EQ(PixelsToLength(300.0, -72.0, kUnitInch), 0.0);
}

TEST(ImageByteSize, RoundsToWholeBytesWithoutOverflow)
{
    // 3 × 3 one-bit pixels are 9 bits and give 1 byte; 2 × 2 24-bit pixels give 12 bytes.
    EXPECT_EQ(ImageByteSize(3, 3, PixelFormat::ForBitsPerPixel(1, false)), 1);
    EXPECT_EQ(ImageByteSize(2, 2, PixelFormat::ForBitsPerPixel(24, false)), 12);
    // 30000 × 30000 pixels of 8 bytes are 7.2 billion bytes, past the 32-bit range.
    EXPECT_EQ(ImageByteSize(30000, 30000, PixelFormat::ForBitsPerPixel(64, true)), 7200000000LL);
}

TEST(SizeFields, HorizontalOnes)
{
    // Among -1 to 6 only the indices 0, 2 and 4 are horizontal.
    for (int index = -1; index <= 6; ++index)
        EXPECT_EQ(IsHorizontalSizeField(index), index == 0 || index == 2 || index == 4) << index;
}

}  // namespace
