/*
 * Checks that a PixelFormat built from an integer code reports the expected kind, Little CMS word,
 * id, validity, bit depth and colour model, and that its conversions move between layouts as
 * tabled. Codes up to 29 are read as built-in ids and larger values as Little CMS words, so one
 * type covers both kinds. The parameterised suite runs one row per code and names each run after
 * that code. The plain tests cover equality across the two kinds, alpha handling, and lookups by
 * bit depth, channel width and colour model.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "vex/pixelformat.h"

namespace {

using vex::PixelFormat;

// One table row: the code given to the constructor and every value the resulting PixelFormat must
// report; model is compared with GetColorModelWithAlpha, not with GetColorModel(false).
struct CodeCase {
    int code;
    uint32_t kind;
    uint32_t word;
    int id;
    bool valid;
    int bitsPerPixel;
    int model;  // asked with alpha
};

// Built-in codes read "Code22" (negative ones "CodeMinus3"), Little CMS
// words "Word0x4001A".
std::string CodeCaseName(int code)
{
    // Test names may hold only letters, digits and underscores, so the minus sign is spelled out:
    // -3 becomes "CodeMinus3".
    if (code < 0)
        return "CodeMinus" + std::to_string(-code);
    // 0 through 29 are written in decimal, including the invalid 29; anything larger is printed as
    // a hex word, so 0x4001A gives "Word0x4001A".
    if (code <= 29)
        return "Code" + std::to_string(code);
    // Sixteen bytes fit "Word0x", at most eight hex digits and the terminator.
    char word[16];
    std::snprintf(word, sizeof word, "Word0x%X", static_cast<unsigned>(code));
    return word;
}

// The expected layout, shown next to the row's name in test listings.
void PrintTo(const CodeCase& c, std::ostream* out)
{
    // Same sizing: "0x" plus at most eight hex digits and the terminator.
    char word[16];
    std::snprintf(word, sizeof word, "0x%X", static_cast<unsigned>(c.word));
    *out << "kind " << c.kind << ", word " << word << ", id " << c.id
         << (c.valid ? ", valid, " : ", invalid, ") << c.bitsPerPixel << " bpp, model " << c.model;
}

// Empty fixture; it exists only so TEST_P can receive a CodeCase through GetParam.
class FormatFromCode : public testing::TestWithParam<CodeCase> {};

TEST_P(FormatFromCode, DescribesTheLayout)
{
    const CodeCase& c = GetParam();
    const PixelFormat f(c.code);
    EXPECT_EQ(f.GetKind(), c.kind);
    EXPECT_EQ(f.GetLcmsType(), c.word);
    EXPECT_EQ(f.GetId(), c.id);
    EXPECT_EQ(f.IsValid(), c.valid);
    EXPECT_EQ(f.GetBitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(f.GetColorModelWithAlpha(), c.model);
    // The round trip through GetCode is checked only for valid rows, and the rebuilt format must
    // compare equal with IsEqual.
    if (c.valid) {
        EXPECT_TRUE(PixelFormat(f.GetCode()).IsEqual(f));
    }
}

// In these rows every kind-1 row has word 0 and every kind-0 row has a non-zero word; word rows
// report id 29 whatever layout they describe. 0x40001 is invalid yet still reports model 4.
INSTANTIATE_TEST_SUITE_P(
    Codes, FormatFromCode,
    testing::Values(CodeCase{0, 1, 0, 0, false, 0, 0}, CodeCase{1, 1, 0, 1, false, 0, 0},
                    CodeCase{6, 1, 0, 6, false, 0, 0},
                    // Codes that name no layout stay invalid instead of reading past the tables.
                    CodeCase{29, 1, 0, 0, false, 0, 0}, CodeCase{-3, 1, 0, 0, false, 0, 0},
                    CodeCase{2, 1, 0, 2, true, 1, 1}, CodeCase{10, 0, 0x30009, 10, true, 8, 2},
                    CodeCase{12, 1, 0, 12, true, 16, 3}, CodeCase{18, 1, 0, 18, true, 16, 4},
                    CodeCase{19, 0, 0x40019, 19, true, 24, 5}, CodeCase{20, 0, 0x40419, 20, true, 24, 4},
                    CodeCase{21, 1, 0, 21, true, 32, 4}, CodeCase{22, 0, 0x44499, 22, true, 32, 6},
                    CodeCase{23, 1, 0, 23, true, 32, 7}, CodeCase{24, 0, 0x4001A, 24, true, 48, 5},
                    CodeCase{25, 0, 0x4041A, 25, true, 48, 4}, CodeCase{28, 1, 0, 28, true, 64, 7},
                    // Little CMS words: RGB 16-bit, Lab 8-bit, grey with two extra channels, no channels.
                    CodeCase{0x4001A, 0, 0x4001A, 29, true, 48, 4},
                    CodeCase{0xA0019, 0, 0xA0019, 29, true, 24, 8},
                    CodeCase{0x30109, 0, 0x30109, 29, true, 24, 3},
                    CodeCase{0x40001, 0, 0x40001, 29, false, 0, 4}),
    [](const testing::TestParamInfo<CodeCase>& info) { return CodeCaseName(info.param.code); });

// 0x40019 is the word listed for built-in 19, so the two compare equal both ways. IsId still
// rejects both 19 and 29, although word rows report id 29 in the table, and GetCode returns the
// word unchanged.
TEST(PixelFormat, WordOfBuiltInIdEqualsThatIdButIsNotIt)
{
    const PixelFormat byWord(0x40019);
    EXPECT_TRUE(byWord.IsEqual(PixelFormat(19)));
    EXPECT_TRUE(PixelFormat(19).IsEqual(byWord));
    EXPECT_FALSE(byWord.IsId(19));
    EXPECT_FALSE(byWord.IsId(29));
    EXPECT_EQ(byWord.GetCode(), 0x40019);
    EXPECT_FALSE(PixelFormat(21).IsEqual(PixelFormat(22)));
}

// Extra channels count as alpha only when GetColorModel is passed true; the single extra RGB
// channel also shows in HasAlpha and raises the sample count to 4.
TEST(PixelFormat, ExtraChannelsGiveAlphaModelsOnlyWhenAsked)
{
    const PixelFormat grey(0x30109);  // grey, two extra channels
    EXPECT_EQ(grey.GetColorModel(false), vex::kModelGrey);
    EXPECT_EQ(grey.GetColorModel(true), vex::kModelGreyAlpha);
    const PixelFormat rgb(0x40099);  // RGB, one extra channel
    EXPECT_EQ(rgb.GetColorModel(false), vex::kModelRGB);
    EXPECT_EQ(rgb.GetColorModel(true), vex::kModelARGB);
    EXPECT_TRUE(rgb.HasAlpha());
    EXPECT_EQ(rgb.GetSamplesPerPixel(), 4);
}

// Without alpha, each listed depth maps to one built-in id. With alpha, 16, 32 and 64 bits give
// 17, 22 and 27 instead. 12 bits has no layout, so the result is invalid.
TEST(PixelFormat, ForBitsPerPixel)
{
    const std::pair<int, int> plain[] = {{1, 7},   {2, 8},   {4, 9},   {8, 10}, {16, 16},
                                         {24, 20}, {32, 21}, {48, 25}, {64, 26}};
    for (auto [bits, id] : plain)
        EXPECT_EQ(PixelFormat::ForBitsPerPixel(bits, false).GetId(), id) << bits;
    EXPECT_EQ(PixelFormat::ForBitsPerPixel(16, true).GetId(), 17);
    EXPECT_EQ(PixelFormat::ForBitsPerPixel(32, true).GetId(), 22);
    EXPECT_EQ(PixelFormat::ForBitsPerPixel(64, true).GetId(), 27);
    EXPECT_FALSE(PixelFormat::ForBitsPerPixel(12, false).IsValid());
}

// Row {5, 0, 0} shows that id 5 yields id 0 at both widths. The wide word keeps its colour space:
// narrowing its 4-byte samples to 16 bits gives the Little CMS word 0x4001A, which has no built-in
// id.
TEST(PixelFormat, WithBitsPerChannelKeepsTheModel)
{
    // {id, at 16 bits, at 8 bits}; 24-bit R, G, B goes to the 48-bit B, G, R row.
    const int cases[][3] = {{10, 11, 10}, {11, 11, 10}, {12, 13, 12}, {19, 25, 20},
                            {20, 25, 20}, {21, 25, 20}, {22, 27, 22}, {23, 28, 23},
                            {24, 25, 20}, {27, 27, 22}, {5, 0, 0},    {18, 25, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelFormat(c[0]).WithBitsPerChannel(16).GetId(), c[1]) << c[0];
        EXPECT_EQ(PixelFormat(c[0]).WithBitsPerChannel(8).GetId(), c[2]) << c[0];
    }
    const PixelFormat wide = PixelFormat(0x4001C).WithBitsPerChannel(16);  // 4-byte RGB samples
    EXPECT_TRUE(wide.IsLcmsOnly());
    EXPECT_EQ(wide.GetLcmsType(), 0x4001Au);
}

// The id follows the target model and need not keep the source's bits per pixel: 21 at 32 bpp
// becomes 20 at 24 bpp, per the table above.
TEST(PixelFormat, WithColorModel)
{
    EXPECT_EQ(PixelFormat(21).WithColorModel(vex::kModelLab).GetId(), 20);
    EXPECT_EQ(PixelFormat(27).WithColorModel(vex::kModelGrey).GetId(), 11);
    EXPECT_EQ(PixelFormat(12).WithColorModel(vex::kModelCMYK).GetId(), 23);
    // Word formats get their colour space replaced: Lab 16-bit becomes RGB 16-bit.
    const PixelFormat lab(0xA001A);
    EXPECT_EQ(lab.WithColorModel(vex::kModelRGB).GetLcmsType(), 0x4001Au);
}

// Each pair is checked in both directions, since the relation must be symmetric.
TEST(PixelFormat, MatchesIgnoringAlphaOnlyForTheAlphaPairs)
{
    const std::pair<int, int> pairs[] = {{22, 21}, {27, 26}, {15, 14}, {17, 16}};
    for (auto [a, b] : pairs) {
        EXPECT_TRUE(PixelFormat(a).MatchesIgnoringAlpha(PixelFormat(b))) << a;
        EXPECT_TRUE(PixelFormat(b).MatchesIgnoringAlpha(PixelFormat(a))) << b;
    }
    // Grey with alpha has no layout without alpha: 8-bit grey+alpha is not 16-bit grey.
    EXPECT_FALSE(PixelFormat(12).MatchesIgnoringAlpha(PixelFormat(11)));
    EXPECT_FALSE(PixelFormat(13).MatchesIgnoringAlpha(PixelFormat(12)));
    // A 64-bit id does not match a word with one extra channel, even though both have alpha.
    EXPECT_FALSE(PixelFormat(28).MatchesIgnoringAlpha(PixelFormat(0x40099)));
    // A word and the built-in id it equals match each other, while two different built-ins such as
    // 19 and 20 do not.
    EXPECT_TRUE(PixelFormat(0x40019).MatchesIgnoringAlpha(PixelFormat(19)));
    EXPECT_TRUE(PixelFormat(19).MatchesIgnoringAlpha(PixelFormat(0x40019)));
    EXPECT_FALSE(PixelFormat(19).MatchesIgnoringAlpha(PixelFormat(20)));
}

}  // namespace
