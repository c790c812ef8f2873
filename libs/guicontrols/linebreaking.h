#pragma once
// Where a text may be broken into lines, and the breaking itself. Every text
// of the program that wraps goes through BreakLines, so that Latin texts
// break at spaces, Chinese, Japanese and Korean between their characters,
// and paths or other long runs without a space still fit.
//
// The rules are the everyday part of the Unicode line-breaking rules:
// - a line may end after spaces (they are dropped at the end of the line);
// - after "/" and after a hyphen that is followed by a letter;
// - between two characters of which one is an ideograph, kana, a Hangul
//   syllable or full-width punctuation, except before closing punctuation
//   and small kana (、。）」』！？ぁっャー …) and after opening
//   punctuation (（「『 …);
// - "\n" always ends a line.
// A piece that is wider than the line by itself is cut between two
// characters where it has to; a combining mark stays with its base.
#include <functional>
#include <vector>

#include <wx/string.h>

// The width of a text in pixels, as a window would draw it.
using TextWidthMeasure = std::function<int(const wxString& text)>;

// True when a line may end between text[index - 1] and text[index]
// (0 < index < length) by the rules above, without looking at widths.
bool IsLineBreakOpportunity(const wxString& text, size_t index);

// The text cut into lines that are each at most `width` pixels wide as
// `measure` sees them (a line is never empty of characters unless the text
// had an empty line; a single character wider than `width` stands alone).
std::vector<wxString> BreakLines(const wxString& text, int width, const TextWidthMeasure& measure);

// BreakLines joined with "\n".
wxString WrapText(const wxString& text, int width, const TextWidthMeasure& measure);
