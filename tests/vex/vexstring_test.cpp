// The library's string: storage, comparisons, pieces, UTF-8, hashing and number texts.
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include <wx/string.h>

#include "decimal_comma_locale.h"
#include "vex/memory.h"
#include "vex/vexstring.h"

namespace vex {
// Readable failure messages for the library's strings.
void PrintTo(const string& s, std::ostream* os)
{
    *os << '"' << s.c_str() << '"';
}
}  // namespace vex

namespace {

using vex::string;
using vex::StringArray;

using vex_test::DecimalCommaLocale;

// ---- storage ----

TEST(VexString, CapacityIsTheNextMultipleOf256AndNeverShrinks)
{
    // A fresh string already holds 256 bytes. 255 characters plus the terminating NUL fit that
    // block, 300 need 512, and assigning a shorter text keeps the larger block.
    EXPECT_EQ(string().Capacity(), 256u);
    string s;
    s.Assign(std::string(255, 'a').c_str());
    EXPECT_EQ(s.Capacity(), 256u);
    s.Assign(std::string(300, 'b').c_str());
    EXPECT_EQ(s.Capacity(), 512u);
    EXPECT_EQ(s.Length(), 300);
    s.Assign("short");
    EXPECT_EQ(s.Capacity(), 512u);
    EXPECT_STREQ(s.c_str(), "short");
}

TEST(VexString, FailedGrowthLeavesTheTextUnchanged)
{
    string s("keep me");
    // The 400 bytes would need a larger block, which the scope makes fail, so the old text is kept
    // whole. The one-character append fits the existing 256 bytes and needs no allocation.
    vex::AllocationFailureScope noMemory;
    s.Append(std::string(400, 'x').c_str());
    EXPECT_STREQ(s.c_str(), "keep me");
    s.Append("!");  // fits the block: no allocation needed
    EXPECT_STREQ(s.c_str(), "keep me!");
}

TEST(VexString, AppendingItsOwnTextIsSafe)
{
    string s(std::string(200, 'q').c_str());
    // The argument points into the very block that must grow from 256 to 512 bytes, yet the length
    // doubles to 400 correctly. The Assign below likewise copies from its own text at offset 390.
    s.Append(s.c_str());  // grows the block the argument lives in
    EXPECT_EQ(s.Length(), 400);
    s.Assign(s.c_str() + 390);
    EXPECT_EQ(s.Length(), 10);
}

TEST(VexString, MovedFromStringReadsAsEmpty)
{
    string a("text");
    string b(std::move(a));
    EXPECT_STREQ(b.c_str(), "text");
    // The moved-from string reads as empty and can be appended to again.
    EXPECT_STREQ(a.c_str(), "");  // NOLINT: reading a moved-from string is defined here
    a.Append("again");
    EXPECT_STREQ(a.c_str(), "again");
}

TEST(VexString, ConstructorTakesAtMostTheGivenBytes)
{
    // The second argument is a byte limit. Copying stops at a NUL before it, a negative limit
    // gives an empty string, and a null pointer gives an empty string.
    EXPECT_STREQ(string("abcdef", 3).c_str(), "abc");
    EXPECT_STREQ(string("ab", 10).c_str(), "ab");  // stops at the NUL
    EXPECT_STREQ(string(nullptr).c_str(), "");
    EXPECT_STREQ(string("abc", -1).c_str(), "");
}

// ---- comparisons ----

TEST(StrCompare, OrdersBySignedBytesWithEmptyFirst)
{
    struct Case {
        const char *a, *b;
        int expected;
    };
    // The results are only -1, 0 and 1. Null counts as empty, and a string sorts before a longer
    // one it starts. Bytes compare as signed values: 'B' (66) comes before 'a' (97), and 0xC3
    // comes before 'e'.
    const Case cases[] = {
        {nullptr, "", 0}, {"", nullptr, 0},      {"", "a", -1},   {"a", "", 1},
        {"a", "ab", -1},  {"b", "ab", 1},        {"ab", "ab", 0}, {"ab", "a", 1},
        {"B", "a", -1},   {"\xc3\xa9", "e", -1},  // bytes above 0x7F are negative as signed chars
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex::StrCompare(c.a, c.b), c.expected)
            << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
}

TEST(VexString, CompareNoCaseFoldsAsciiOnly)
{
    struct Case {
        const char *self, *other;
        int expected;
    };
    // Only ASCII letters are folded. 0xC3 0x89 and 0xC3 0xA9 differ in their second byte, and as
    // signed bytes 0x89 is below 0xA9, so the result is -1.
    const Case cases[] =
        {
            {"ABC", "abd", -1},
            {"ABC", "abc", 0},
            {"abcd", "ABC", 1},
            {"abc", "ABCD", -1},
            {"", "", 0},
            {"", nullptr, 0},
            {"x", "", 1},
            {"", "x", -1},
            {"\xc3\x89", "\xc3\xa9", -1},  // non-ASCII letters are not folded
        };
    for (const Case& c : cases)
        EXPECT_EQ(string(c.self).CompareNoCase(c.other), c.expected)
            << c.self << " vs " << (c.other ? c.other : "null");
}

// ---- numbers and parsing ----

TEST(ParseInt, ReadsSignedDecimalsAndSaturates)
{
    struct Case {
        const char* text;
        int expected;
        int consumed;
    };
    // Leading spaces and tabs are skipped before an optional sign. The cursor moves past
    // everything read, even when no digit follows: "-" moves it by 1 and yields 0, while "abc"
    // leaves it in place. Values beyond int saturate, yet every digit is still consumed, all 21
    // characters here.
    const Case cases[] = {
        {"  \t-42x", -42, 6},
        {"+7", 7, 2},
        {"abc", 0, 0},
        {"-", 0, 1},
        {"2147483647", INT_MAX, 10},
        {"2147483648", INT_MAX, 10},
        {"-2147483648", INT_MIN, 11},
        {"-99999999999999999999", INT_MIN, 21},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(vex::ParseInt(cursor), c.expected) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

TEST(VexString, IntegerTextsCoverTheWholeRange)
{
    string s;
    // INT_MIN prints exactly. AppendInt adds to the "0" already there, which gives "02147483647".
    // The second argument of Hex chooses capital letters, and ~0 prints all 16 digits.
    s.AssignInt(INT_MIN);
    EXPECT_STREQ(s.c_str(), "-2147483648");
    s.AssignInt(0);
    s.AppendInt(INT_MAX);
    EXPECT_STREQ(s.c_str(), "02147483647");
    EXPECT_STREQ(string::Hex(0, true).c_str(), "0");
    EXPECT_STREQ(string::Hex(0xBEEF, false).c_str(), "beef");
    EXPECT_STREQ(string::Hex(~0ull, true).c_str(), "FFFFFFFFFFFFFFFF");
}

struct NumberCase {
    double value;
    const char* spec;
    const char* expected;
};

// The first field of a spec is the least number of integer digits: "3.0" pads 7 to "007", and "0"
// drops the zero before ".5". Halves round away from zero (2.5 to 3, -2.5 to -3). "+" signs
// non-zero values, and "++" signs zero too. With ".0", values beyond int saturate.
const NumberCase kNumberCases[] = {
    {2.5, ".0", "3"},
    {-2.5, ".0", "-3"},
    {1.5, nullptr, "1.5"},
    {0.1, "2.2.4", "00.10"},
    {1.0, "+", "+1"},
    {0.0, "++", "+0"},
    {0.0, "+", "0"},
    {-1.25, "+", "-1.25"},
    {3.14159265, "..2", "3.14"},
    {1234.5, "1.2", "1234.5"},
    {0.5, "0", ".5"},            // no integer digits required
    {7.0, "3.0", "007"},         // integer path pads too
    {1e-12, nullptr, "0"},       // tiny values print as zero
    {2.675, ".2", "2.68"},       // the nudge rounds a half that binary cannot hold exactly
    {1e10, ".0", "2147483647"},  // the integer path saturates
    {-1e10, ".0", "-2147483648"},
};

TEST(FromDouble, FollowsTheNumberSpec)
{
    for (const NumberCase& c : kNumberCases)
        EXPECT_STREQ(string::FromDouble(c.value, c.spec).c_str(), c.expected)
            << c.value << " " << (c.spec ? c.spec : "null");
}

TEST(FromDouble, HugeValuesPrintInFull)
{
    // All 309 integer digits are printed, followed by 9 decimals. The leading "-16" shows the
    // digits are those of the binary value, which lies just below 1.7e308.
    const string text = string::FromDouble(-1.7e308, "1.9.9");
    EXPECT_GT(text.Length(), 310);
    EXPECT_STREQ(text.Left(3).c_str(), "-16");  // 1.7e308 is 1.6999... in binary
    EXPECT_STREQ(text.Right(10).c_str(), ".000000000");
}

TEST(FromDouble, IgnoresTheDecimalCommaOfTheCurrentLocale)
{
    DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no decimal-comma locale installed";
    // This first confirms that snprintf really writes a comma under the locale. Then every number
    // case, and the f placeholder of Format, must still give a point.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale really writes commas
    for (const NumberCase& c : kNumberCases)
        EXPECT_STREQ(string::FromDouble(c.value, c.spec).c_str(), c.expected) << c.value;
    EXPECT_STREQ(string::Format("%0:..2f", 3.14159).c_str(), "3.14");
}

// ---- formatting ----

TEST(Format, PlaceholdersTakeArgumentsByNumber)
{
    struct Case {
        std::string result;
        const char* expected;
    };
    // A number after % chooses the argument. A placeholder without a number reads argument 0, so
    // both %s take "one". Hex pads to the given width but never cuts, and -1 prints as 16 digits.
    // The first use of an argument fixes its text, so ":.2f" is ignored. Unknown letters and specs
    // that are too long stay as they are, and a char of 0 writes nothing.
    const Case cases[] = {
        {string::Format("%1i-%0s", "x", 7).c_str(), "7-x"},
        {string::Format("100%% sure").c_str(), "100% sure"},
        {string::Format("%0:8h", 255).c_str(), "000000FF"},
        {string::Format("%0:8h", -1).c_str(), "FFFFFFFFFFFFFFFF"},
        {string::Format("%0:2h", 0x12345).c_str(), "12345"},  // never cut
        {string::Format("%s and %s", "one").c_str(), "one and one"},
        {string::Format("%0f|%0:.2f", 1.23456).c_str(), "1.23456|1.23456"},  // the first use decides
        {string::Format("%0:1.1.1f", 2).c_str(), "2.0"},
        {string::Format("%0c%1C", 'o', 'K').c_str(), "oK"},
        {string::Format("%2I/%1i/%0i", 1, 2, 3u).c_str(), "3/2/1"},
        {string::Format("%0i", 4000000000u).c_str(), "4000000000"},
        {string::Format("%0s", string("vex")).c_str(), "vex"},
        {string::Format("50% off %q").c_str(), "50% off %q"},                           // not placeholders
        {string::Format("%0:1234567890123456f", 1.0).c_str(), "%0:1234567890123456f"},  // spec too long
        {string::Format("%0c|", 0).c_str(), "|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(Format, WrongOrMissingArgumentsAreMarkedNotRead)
{
    // A type that does not fit the letter, a missing argument, a negative index and a call with no
    // arguments all print "<?>".
    EXPECT_STREQ(string::Format("[%0i]", "text").c_str(), "[<?>]");
    EXPECT_STREQ(string::Format("[%0s]", 12).c_str(), "[<?>]");
    EXPECT_STREQ(string::Format("[%0h]", 1.5).c_str(), "[<?>]");
    EXPECT_STREQ(string::Format("[%1s]", "only one").c_str(), "[<?>]");
    EXPECT_STREQ(string::Format("[%-1s]", "x").c_str(), "[<?>]");
    EXPECT_STREQ(string::Format("[%s]").c_str(), "[<?>]");
}

// ---- UTF-8 ----

TEST(Utf8, EncodeAndDecodeAgree)
{
    struct Case {
        std::uint32_t codePoint;
        const char* bytes;
    };
    // The encoder and decoder go beyond four bytes: code points up to 0x7FFFFFFF use the 5- and
    // 6-byte forms. AppendUtf8 returns the number of bytes written, and Utf8Decode leaves the
    // cursor on the terminating NUL.
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0xE9, "\xc3\xa9"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x20AC, "\xe2\x82\xac"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1F600, "\xf0\x9f\x98\x80"},
        {0x200000, "\xf8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xfd\xbf\xbf\xbf\xbf\xbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.codePoint);
        string s;
        EXPECT_EQ(s.AppendUtf8(c.codePoint), static_cast<int>(std::strlen(c.bytes)));
        EXPECT_STREQ(s.c_str(), c.bytes);
        const char* cursor = c.bytes;
        EXPECT_EQ(vex::Utf8Decode(cursor), static_cast<std::int32_t>(c.codePoint));
        EXPECT_EQ(*cursor, 0);
        EXPECT_TRUE(vex::IsValidUtf8(c.bytes));
    }
    string s;
    // 0x80000000 is past the largest form, so nothing is appended and 0 is returned.
    EXPECT_EQ(s.AppendUtf8(0x80000000u), 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(Utf8, MalformedSequencesFailWithoutRunningPastTheEnd)
{
    const char truncated[] = "\xc3";
    const char* cursor = truncated;
    // A lead byte with its continuation missing gives -1 and stops on the NUL instead of stepping
    // over it. A lone continuation byte gives -1 and skips just that byte.
    EXPECT_EQ(vex::Utf8Decode(cursor), -1);
    EXPECT_EQ(cursor, truncated + 1);  // on the NUL
    EXPECT_EQ(*cursor, 0);

    const char lone[] = "\x80z";
    cursor = lone;
    EXPECT_EQ(vex::Utf8Decode(cursor), -1);
    EXPECT_EQ(cursor, lone + 1);

    // A sequence cut off at the end, a lead byte followed by a non-continuation byte, and 0xFE are
    // all rejected. The empty text counts as valid.
    EXPECT_FALSE(vex::IsValidUtf8("ok\xe2\x82"));
    EXPECT_FALSE(vex::IsValidUtf8("\xc3(x"));
    EXPECT_FALSE(vex::IsValidUtf8("\xfe"));
    EXPECT_TRUE(vex::IsValidUtf8(""));
}

TEST(VexString, ToolkitStringsRoundTripAsUtf8)
{
    const char* text = "Gr\xc3\xb6\xc3\x9f"
                       "e \xe2\x82\xac";
    // 10 bytes of UTF-8 become 7 toolkit characters and convert back to the same bytes.
    const wxString wide = vex::ToWxString(string(text));
    EXPECT_EQ(wide.length(), 7u);
    EXPECT_STREQ(vex::FromWxString(wide).c_str(), text);
}

// ---- hashing ----

TEST(HashBytes, KnownValuesAndCombination)
{
    // Empty input hashes to 0. The next two pairs differ only in their last byte, with and without
    // a partial word at the end.
    EXPECT_EQ(vex::HashBytes("abc", 3), 0xDD07FF79u);
    EXPECT_EQ(vex::HashBytes("", 0), 0u);
    // Every byte counts, including those after the last whole word.
    EXPECT_NE(vex::HashBytes("abcdefg", 7), vex::HashBytes("abcdefh", 7));
    EXPECT_NE(vex::HashBytes("abcd", 4), vex::HashBytes("abce", 4));

    const std::uint32_t h = vex::HashBytes("abc", 3);
    // CombineHash XORs the seed into the hash, rotates the result right by 21 bits (written here
    // as shifts of 21 and 11), then adds 666.
    const std::uint32_t expected = ((h ^ 5u) >> 21 | (h ^ 5u) << 11) + 666u;
    EXPECT_EQ(vex::CombineHash(5u, "abc", 3), expected);
}

// ---- searching and pieces ----

TEST(VexString, FindAndSpans)
{
    const string s("Hello, hello world");
    // Find is case-sensitive by default, so it skips "Hello" and returns 7. The third argument
    // false ignores case. A negative start counts as 0, and an empty or null needle gives -1.
    // FindChar('\0') finds the terminator at the length, 18. SpanIncluding counts leading
    // characters from the set ("Hell" is 4) and gives 0 from a start past the end. TrailingSpan
    // does the same from the end ("rld" is 3).
    EXPECT_EQ(s.Find("hello"), 7);
    EXPECT_EQ(s.Find("hello", 0, false), 0);
    EXPECT_EQ(s.Find("hello", 8), -1);
    EXPECT_EQ(s.Find("o", -5), 4);
    EXPECT_EQ(s.Find(""), -1);
    EXPECT_EQ(s.Find(nullptr), -1);
    EXPECT_EQ(s.FindChar('o', 5), 11);
    EXPECT_EQ(s.FindChar('\0'), 18);
    EXPECT_EQ(s.FindChar('z'), -1);
    EXPECT_TRUE(s.ContainsChar('W', false));
    EXPECT_FALSE(s.ContainsChar('W'));
    EXPECT_EQ(s.SpanIncluding("Hel"), 4);
    EXPECT_EQ(s.SpanIncluding("Hel", 100), 0);
    EXPECT_EQ(s.TrailingSpan("dlr"), 3);
}

TEST(VexString, PiecesClipToTheText)
{
    const string s("abcdef");
    struct Case {
        string result;
        const char* expected;
    };
    // Every piece is clipped to the text: Mid(-2, 4) covers positions -2 to 1 and keeps "ab", and
    // Mid(INT_MAX, INT_MAX) gives "" without overflow. Padding repeats its pattern up to the width
    // ("ababa7"). With the last argument true, a longer text is cut to the width, keeping its
    // right end for PadLeft and its left end for PadRight. Replace matches left to right without
    // overlap, so "aaa" becomes "ba". A null replacement deletes, and an empty pattern changes
    // nothing.
    const Case cases[] = {
        {s.Left(2), "ab"},
        {s.Left(0), ""},
        {s.Left(99), "abcdef"},
        {s.Right(2), "ef"},
        {s.Right(-1), ""},
        {s.Right(99), "abcdef"},
        {s.Mid(2, 3), "cde"},
        {s.Mid(-2, 4), "ab"},
        {s.Mid(4, 99), "ef"},
        {s.Mid(9, 2), ""},
        {s.Mid(1, 0), ""},
        {s.Mid(INT_MAX, INT_MAX), ""},
        {s.ChopLeft(2), "cdef"},
        {s.ChopRight(2), "abcd"},
        {string(" \t x y \t").Trim(), "x y"},
        {string("xxaxx").TrimLeft("x"), "axx"},
        {string("xxaxx").TrimRight("x"), "xxa"},
        {string("aBc1").Upper(), "ABC1"},
        {string("AbC1").Lower(), "abc1"},
        {s.Reversed(), "fedcba"},
        {string("7").PadLeft("0", 3, false), "007"},
        {string("7").PadLeft("ab", 6, false), "ababa7"},
        {s.PadLeft("0", 3, true), "def"},
        {s.PadLeft("0", 3, false), "abcdef"},
        {string("7").PadRight("-=", 4, false), "7-=-"},
        {s.PadRight("0", 3, true), "abc"},
        {string("7").PadRight("", 4, false), "7"},
        {string("aXbx").Replace("x", "-", false), "a-b-"},
        {string("aXbx").Replace("x", "-", true), "aXb-"},
        {string("aaa").Replace("aa", "b", true), "ba"},
        {string("a.b.c").Replace(".", nullptr, true), "abc"},
        {string("abc").Replace("", "z", true), "abc"},
        {string("ab") + "cd", "abcd"},
        {"ab" + string("cd"), "abcd"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(cases[i].result.c_str(), cases[i].expected) << "case " << i;
}

TEST(VexString, SplitHonoursBracketsAndDoubledDelimiters)
{
    struct Case {
        const char* text;
        const char* delimiters;
        const char* brackets;
        int flags;
        const char* result;
        const char* rest;
    };
    // Split cuts at the first delimiter from the set that lies outside bracket pairs, which may
    // nest. kSplitTakeFront returns the front piece and leaves the rest in the string. Without it,
    // the back piece is returned and the front is left. Doubled delimiters can stand for one
    // literal delimiter, and with no delimiter the result is empty and the string is unchanged.
    const Case cases[] = {
        {"a,b", ",", nullptr, string::kSplitTakeFront, "a", "b"},
        {"a,b", ",", nullptr, 0, "b", "a"},
        {"\"x,y\",z", ",", "\"\"", string::kSplitTakeFront, "\"x,y\"", "z"},
        {"(a,(b,c)),d", ",", "()", string::kSplitTakeFront, "(a,(b,c))", "d"},
        {"a,,b,c", ",", nullptr, string::kSplitTakeFront | string::kSplitDoubledIsLiteral, "a,b", "c"},
        {"no delimiter", ",", nullptr, string::kSplitTakeFront, "", "no delimiter"},
        {"a;b,c", ",;", nullptr, string::kSplitTakeFront, "a", "b,c"},
    };
    for (const Case& c : cases) {
        string s(c.text);
        const string result = s.Split(c.delimiters, c.brackets, c.flags);
        EXPECT_STREQ(result.c_str(), c.result) << c.text;
        EXPECT_STREQ(s.c_str(), c.rest) << c.text;
    }
}

// ---- arrays ----

TEST(StringArray, AddFindAndRemove)
{
    StringArray a;
    // 300 entries grow the capacity to 512.
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(a.Add(string::Format("item %0i", i).c_str()), nullptr);
    EXPECT_EQ(a.Count(), 300u);
    EXPECT_EQ(a.Capacity(), 512u);
    EXPECT_STREQ(a[299].c_str(), "item 299");

    // Find is case-sensitive by default, its third argument false ignores case, and the second
    // argument is the index to start from. AddUnique returns the index of an equal entry, or
    // appends and returns the new index.
    EXPECT_EQ(a.Find("item 7"), 7);
    EXPECT_EQ(a.Find("ITEM 7"), -1);
    EXPECT_EQ(a.Find("ITEM 7", 0, false), 7);
    EXPECT_EQ(a.Find("item 7", 8), -1);
    EXPECT_EQ(a.AddUnique("item 5"), 5);
    EXPECT_EQ(a.AddUnique("new"), 300);

    // Removing shifts later entries down. An index past the end, or any index on an empty array,
    // does nothing. Clear empties the array but keeps its capacity.
    a.RemoveAt(0);
    EXPECT_STREQ(a[0].c_str(), "item 1");
    EXPECT_EQ(a.Count(), 300u);
    a.RemoveAt(300);  // past the end: nothing happens
    EXPECT_EQ(a.Count(), 300u);
    EXPECT_STREQ(a[299].c_str(), "new");
    ASSERT_TRUE(a.AddEmpty(2));
    EXPECT_TRUE(a[301].IsEmpty());
    a.Clear();
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Capacity(), 512u);
    a.RemoveAt(0);  // an empty array stays empty
    EXPECT_EQ(a.Count(), 0u);
}

TEST(StringArray, FailedAddLeavesTheArrayUnchanged)
{
    StringArray a;
    a.Add("one");
    vex::AllocationFailureScope noMemory;
    // Under the failure scope Add returns nullptr and leaves the count and the entries as they
    // were.
    EXPECT_EQ(a.Add("two"), nullptr);  // the copy of the text needs a block
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_STREQ(a[0].c_str(), "one");
}

}  // namespace
