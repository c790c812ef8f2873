// What the numeric range field accepts as a typed number, in the "C" locale
// and in one that writes numbers with a decimal comma, and which value a
// typed text gives a field of a given range.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../vex/case_names.h"
#include "../vex/decimal_comma_locale.h"
#include "guicontrols/editrange.h"

namespace {

struct ParseCase {
    const char* text;
    std::optional<double> expected;
    const char* why;
};

const ParseCase kParseCases[] = {
    {"8.5", 8.5, "point"},
    {"8,5", 8.5, "comma"},
    {"12,5,0", std::nullopt, "two commas"},
    {"1e3", 1000.0, "exponent"},
    {"-3", -3.0, "negative"},
    {"  8.5", 8.5, "leading blanks"},
    {"8.5 ", std::nullopt, "trailing blank"},
    {" ", std::nullopt, "only a blank"},
    {"", std::nullopt, "empty"},
    {"abc", std::nullopt, "letters"},
    {"8.5px", std::nullopt, "a unit after the number"},
    {"nan", std::nullopt, "not a number"},
    {"-nan", std::nullopt, "negative not a number"},
    {"inf", std::nullopt, "infinity"},
    {"-Infinity", std::nullopt, "negative infinity spelled out"},
    {"1e999", std::nullopt, "too large"},
};

class ParseRangeTextTest : public ::testing::TestWithParam<ParseCase> {
protected:
    void Check() const
    {
        const ParseCase& c = GetParam();
        const std::optional<double> parsed = ParseRangeText(wxString::FromUTF8(c.text));
        EXPECT_EQ(parsed, c.expected) << '"' << c.text << "\" (" << c.why << ")";
    }
};

TEST_P(ParseRangeTextTest, InTheCLocale)
{
    Check();
}

TEST_P(ParseRangeTextTest, UnderADecimalCommaLocale)
{
    vex_test::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no decimal-comma locale installed";
    Check();
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseRangeTextTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return vex_test::CaseName(info.param.why); });

TEST(RangeTextValue, ClampsNumbersAndRefusesTextsThatNameNoValue)
{
    constexpr double kPixels[] = {1.0, 30000.0};   // a width in pixels
    constexpr double kLength[] = {0.01, 30000.0};  // a width in inches
    constexpr double kOffset[] = {0.0, 1000.0};    // a range that holds 0
    const struct {
        const char* text;
        const double* range;
        std::optional<double> expected;
    } cases[] = {
        {"12000", kPixels, 12000.0},
        {"8,5", kLength, 8.5},
        {"40000", kPixels, 30000.0},  // above the range: clamped
        {"0.004", kLength, 0.01},     // a small size: clamped
        {"1e9", kLength, 30000.0},
        // No size at all: the field goes back instead of becoming 1 pixel.
        {"0", kPixels, std::nullopt},
        {"0.0", kLength, std::nullopt},
        {"-5", kPixels, std::nullopt},
        {"abc", kPixels, std::nullopt},
        {"", kPixels, std::nullopt},
        {"12,5,0", kLength, std::nullopt},
        // Where the range holds 0, 0 is a value and lower numbers clamp.
        {"0", kOffset, 0.0},
        {"-3", kOffset, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RangeTextValue(wxString::FromUTF8(c.text), c.range[0], c.range[1]), c.expected)
            << '"' << c.text << "\" in " << c.range[0] << ".." << c.range[1];
    }
}

TEST(WidestRangeText, HasTheDigitsOfTheLargestNumberAndEveryDecimal)
{
    const struct {
        double minimum, maximum;
        int integerDigits, mostDecimals;
        const wchar_t* widest;
    } cases[] = {
        {0.01, 30000.0, 0, 4, L"88888.8888"},  // a length
        {1.0, 30000.0, 0, 0, L"88888"},        // pixels
        {0.0, 100.0, 0, 4, L"888.8888"},
        {0.0, 5.0, 3, 1, L"888.8"},              // at least the format's integer digits
        {-250.0, 10.0, 0, 2, L"-888.88"},        // the sign, and the larger side's digits
        {0.0, 99999.99995, 0, 2, L"888888.88"},  // as shown: rounded up to 100000
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidestRangeText(c.minimum, c.maximum, c.integerDigits, c.mostDecimals, L'8'), c.widest)
            << c.minimum << ".." << c.maximum;
    }
}

}  // namespace
