#include "guicontrols/linebreaking.h"

#include <algorithm>

namespace {

bool IsSpace(wxUniChar c)
{
    // U+3000 is the ideographic space; a no-break space (U+00A0) is no space here.
    return c == L' ' || c == L'\t' || c == 0x3000;
}

bool InRange(wxUniChar c, unsigned first, unsigned last)
{
    const unsigned value = c.GetValue();
    return value >= first && value <= last;
}

// Ideographs, kana, Hangul syllables and the full-width forms: a line may
// end before or after any of them.
bool IsCjk(wxUniChar c)
{
    return InRange(c, 0x1100, 0x115F) ||  // Hangul leading jamo
           InRange(c, 0x2E80, 0x2FDF) ||  // CJK radicals, Kangxi radicals
           InRange(c, 0x3000, 0x303F) ||  // CJK symbols and punctuation
           InRange(c, 0x3040, 0x30FF) ||  // hiragana, katakana
           InRange(c, 0x3100, 0x31FF) ||  // bopomofo, Hangul compatibility jamo, kanbun, katakana extensions
           InRange(c, 0x3200, 0x4DBF) ||  // enclosed and compatibility forms, extension A
           InRange(c, 0x4E00, 0x9FFF) ||  // unified ideographs
           InRange(c, 0xA000, 0xA4CF) ||  // Yi
           InRange(c, 0xAC00, 0xD7AF) ||  // Hangul syllables
           InRange(c, 0xF900, 0xFAFF) ||  // compatibility ideographs
           InRange(c, 0xFE30, 0xFE4F) ||  // compatibility forms
           InRange(c, 0xFF00, 0xFFEF) ||  // full-width and half-width forms
           InRange(c, 0x20000, 0x3FFFF);  // supplementary ideographs
}

bool IsOneOf(wxUniChar c, const wchar_t* set)
{
    for (; *set; ++set) {
        if (c == *set)
            return true;
    }
    return false;
}

// A line never starts with these: closing brackets and quotes, stops and
// commas, marks that belong to the character before, and small kana.
bool MayNotStartLine(wxUniChar c)
{
    return IsOneOf(c, L")]},.:;!?%"
                      L"\u00BB\u2019\u201D\u2026\u2025\u203C\u2047\u2048\u2049"
                      L"\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301B\u301E\u301F"
                      L"\u303B\u309B\u309C\u309D\u309E\u30A0\u30FB\u30FC\u30FD\u30FE"
                      L"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
                      L"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
                      L"\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60"
                      L"\uFF61\uFF63\uFF64\uFF65\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F\uFF70"
                      L"\uFE50\uFE51\uFE52\uFE54\uFE55\uFE56\uFE57\uFE5A\uFE5C\uFE5E") ||
           InRange(c, 0x31F0, 0x31FF);  // small katakana for Ainu
}

// A line never ends with these: opening brackets and quotes.
bool MayNotEndLine(wxUniChar c)
{
    return IsOneOf(c, L"([{\u00AB\u2018\u201C"
                      L"\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301A\u301D"
                      L"\uFF08\uFF3B\uFF5B\uFF5F\uFF62\uFE59\uFE5B\uFE5D");
}

// Marks drawn on the character before them, and the joiners between two
// characters of one sign: never separated from their neighbours.
bool IsJoinedToPrevious(wxUniChar c)
{
    return InRange(c, 0x0300, 0x036F) || InRange(c, 0x0483, 0x0489) || InRange(c, 0x0591, 0x05BD) ||
           InRange(c, 0x0610, 0x061A) || InRange(c, 0x064B, 0x065F) || c == 0x0E31 ||
           InRange(c, 0x0E34, 0x0E3A) || InRange(c, 0x0E47, 0x0E4E) || InRange(c, 0x1AB0, 0x1AFF) ||
           InRange(c, 0x1DC0, 0x1DFF) || c == 0x200D || InRange(c, 0x20D0, 0x20FF) ||
           InRange(c, 0x3099, 0x309A) || InRange(c, 0xFE00, 0xFE0F) || InRange(c, 0xFE20, 0xFE2F);
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= L'0' && c <= L'9';
}

bool IsLetter(wxUniChar c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c.GetValue() >= 0xC0 && !IsCjk(c));
}

wxString TrimLineEnd(const wxString& line)
{
    size_t end = line.length();
    while (end > 0 && IsSpace(line[end - 1]))
        --end;
    return line.substr(0, end);
}

// How many characters of `text` from `start` (at most `limit`) fit into the
// width, at least one character and the marks joined to it.
size_t CharactersThatFit(const wxString& text, size_t start, size_t limit, int width,
                         const TextWidthMeasure& measure)
{
    size_t low = 1;  // fits or must stand alone
    size_t high = limit;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (measure(text.substr(start, middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // Back off to a place that splits no sign; keep at least one.
    size_t count = low;
    while (count > 1 && start + count < text.length() && IsJoinedToPrevious(text[start + count]))
        --count;
    while (start + count < text.length() && IsJoinedToPrevious(text[start + count]))
        ++count;
    return count;
}

void BreakParagraph(const wxString& paragraph, int width, const TextWidthMeasure& measure,
                    std::vector<wxString>& lines)
{
    const size_t length = paragraph.length();
    if (length == 0) {
        lines.emplace_back();
        return;
    }
    size_t start = 0;
    while (start < length) {
        // The last break opportunity whose line still fits; widths grow with
        // the line, so the search ends at the first that does not.
        size_t end = 0;
        size_t firstOpportunity = length;
        for (size_t index = start + 1; index <= length; ++index) {
            if (index < length && !IsLineBreakOpportunity(paragraph, index))
                continue;
            const wxString line = TrimLineEnd(paragraph.substr(start, index - start));
            // Indentation alone makes no line.
            if (line.empty())
                continue;
            if (firstOpportunity == length)
                firstOpportunity = index;
            if (measure(line) > width)
                break;
            end = index;
        }
        if (end == 0) {
            // Even the first piece is too wide: cut it where it has to be.
            const size_t pieceEnd = firstOpportunity;
            const size_t piece = TrimLineEnd(paragraph.substr(start, pieceEnd - start)).length();
            end = start + CharactersThatFit(paragraph, start, std::max<size_t>(piece, 1), width, measure);
        }
        lines.push_back(TrimLineEnd(paragraph.substr(start, end - start)));
        start = end;
        while (start < length && IsSpace(paragraph[start]))
            ++start;
    }
}

}  // namespace

bool IsLineBreakOpportunity(const wxString& text, size_t index)
{
    if (index == 0 || index >= text.length())
        return false;
    const wxUniChar before = text[index - 1];
    const wxUniChar after = text[index];
    if (before == L'\n')
        return true;
    // Spaces end the line they follow; marks and joiners stay with their sign.
    if (IsSpace(after) || after == L'\n' || IsJoinedToPrevious(after) || before == 0x200D)
        return false;
    if (IsSpace(before) || before == 0x200B)
        return true;
    if (MayNotStartLine(after) || MayNotEndLine(before))
        return false;
    // Straight quotes open and close alike: kept with both neighbours.
    if (before == L'"' || before == L'\'' || after == L'"' || after == L'\'')
        return false;
    if (IsCjk(before) || IsCjk(after))
        return true;
    // Paths break after their separators, "/2024" not in two.
    if (before == L'/')
        return after != L'/' && !IsAsciiDigit(after);
    // "photo-Resized" may break after the hyphen, "-5" may not.
    if (before == L'-')
        return index >= 2 && IsLetter(text[index - 2]) && IsLetter(after);
    return false;
}

std::vector<wxString> BreakLines(const wxString& text, int width, const TextWidthMeasure& measure)
{
    std::vector<wxString> lines;
    size_t start = 0;
    for (;;) {
        const size_t newline = text.find(L'\n', start);
        const size_t end = newline == wxString::npos ? text.length() : newline;
        BreakParagraph(text.substr(start, end - start), width, measure, lines);
        if (newline == wxString::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

wxString WrapText(const wxString& text, int width, const TextWidthMeasure& measure)
{
    wxString wrapped;
    const std::vector<wxString> lines = BreakLines(text, width, measure);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            wrapped += L'\n';
        wrapped += lines[i];
    }
    return wrapped;
}
