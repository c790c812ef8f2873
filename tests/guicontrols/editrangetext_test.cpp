// What the numeric range field accepts as a typed number, in the "C" locale
// and in one that writes numbers with a decimal comma.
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

}  // namespace
