// Breaking texts into lines of a given width: Latin texts at spaces, paths
// after their separators, Chinese, Japanese and Korean between characters
// with the rules for their punctuation, and long runs where they must.
#include <gtest/gtest.h>

#include <vector>

#include "guicontrols/linebreaking.h"

namespace {

// Latin characters and spaces are 10 pixels wide, the full-width ones of
// Chinese, Japanese and Korean 20, marks drawn on their base 0.
int FakeWidth(const wxString& text)
{
    int width = 0;
    for (const wxUniChar c : text) {
        const unsigned value = c.GetValue();
        if (value == 0x0301)
            continue;
        width += (value >= 0x1100 && value != 0xFF61) ? 20 : 10;
    }
    return width;
}

wxString WithoutSpaces(wxString text)
{
    text.Replace(L" ", wxString());
    text.Replace(L"\n", wxString());
    return text;
}

TEST(BreakLines, TableOfTextsAndWidths)
{
    const struct {
        const wchar_t* text;
        int width;
        std::vector<const wchar_t*> lines;
    } cases[] = {
        // Latin texts break at spaces, which end their line.
        {L"The quick brown fox", 100, {L"The quick", L"brown fox"}},
        {L"The quick brown fox", 1000, {L"The quick brown fox"}},
        {L"a  b", 10, {L"a", L"b"}},
        {L"  indented text", 200, {L"  indented text"}},
        {L"one\n\ntwo", 100, {L"one", L"", L"two"}},
        {L"", 100, {L""}},
        // A run without a place to break is cut where it has to be.
        {L"abcdefghij", 40, {L"abcd", L"efgh", L"ij"}},
        // Paths break after their separators; hyphens between letters too.
        {L"/home/user/pictures/x.jpg", 100, {L"/home/", L"user/", L"pictures/", L"x.jpg"}},
        {L"photo-Resized.jpg", 110, {L"photo-", L"Resized.jpg"}},
        {L"minus -5 degrees", 70, {L"minus", L"-5", L"degrees"}},
        // Japanese breaks between characters ...
        {L"これはテストです", 100, {L"これはテス", L"トです"}},
        // ... never before a stop, a comma, a closing bracket or small kana ...
        {L"あいうえお。かき", 100, {L"あいうえ", L"お。かき"}},
        {L"あいうえっと", 80, {L"あいう", L"えっと"}},
        {L"あいうえー", 80, {L"あいう", L"えー"}},
        {L"あいうえ」お", 80, {L"あいう", L"え」お"}},
        // ... and never after an opening bracket.
        {L"あいう「えお」", 80, {L"あいう", L"「えお」"}},
        {L"あいう（えお）", 80, {L"あいう", L"（えお）"}},
        // Latin and Japanese side by side, as in the welcome text.
        {L"Grandix 3へようこそ。", 100, {L"Grandix 3", L"へようこ", L"そ。"}},
        {L"[参照...] をクリック", 110, {L"[参照...]", L"をクリック"}},
        // Chinese with its full-width punctuation.
        {L"你好，世界！", 40, {L"你", L"好，", L"世", L"界！"}},
        // Korean breaks at spaces and between syllables.
        {L"안녕하세요 세계", 60, {L"안녕하", L"세요", L"세계"}},
        // A character wider than the line stands alone; a mark stays on its base.
        {L"あい", 10, {L"あ", L"い"}},
        {L"e\u0301e\u0301e\u0301", 20, {L"e\u0301e\u0301", L"e\u0301"}},
        {L"e\u0301e\u0301e\u0301", 10, {L"e\u0301", L"e\u0301", L"e\u0301"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.text).ToUTF8().data() + std::string(" at ") + std::to_string(c.width));
        const std::vector<wxString> lines = BreakLines(c.text, c.width, FakeWidth);
        std::vector<wxString> expected(c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected);

        // Nothing is lost but the spaces a line ends with.
        wxString joined;
        for (const wxString& line : lines) {
            joined += line;
            EXPECT_TRUE(FakeWidth(line) <= c.width || line.length() <= 2) << line;
        }
        EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(c.text));
    }
}

TEST(BreakLines, WrapTextJoinsTheLinesWithLineBreaks)
{
    EXPECT_EQ(WrapText(L"The quick brown fox", 100, FakeWidth), L"The quick\nbrown fox");
    EXPECT_EQ(WrapText(L"short", 100, FakeWidth), L"short");
}

TEST(IsLineBreakOpportunity, OnlyInsideTheText)
{
    const wxString text = L"a b";
    EXPECT_FALSE(IsLineBreakOpportunity(text, 0));
    EXPECT_FALSE(IsLineBreakOpportunity(text, 1));  // before the space
    EXPECT_TRUE(IsLineBreakOpportunity(text, 2));   // after it
    EXPECT_FALSE(IsLineBreakOpportunity(text, 3));
    EXPECT_FALSE(IsLineBreakOpportunity(L"http://x", 6));  // between the two slashes
    EXPECT_FALSE(IsLineBreakOpportunity(L"'次へ'", 1));    // straight quotes hold on
}

}  // namespace
