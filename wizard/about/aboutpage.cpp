/*
 * Assembles the About page as one HTML string from an AboutPageContent. The page holds the picture
 * by its memory-file-system name, then the name and version, a release-date row, a rights notice
 * dated by the release year, the website links, the toolkit credit and the optional library
 * credits and thanks. Before it is returned, each "&lang=" in the page is rewritten so the HTML
 * parser keeps it. The rest of the file decides how the links are shown, formats the release date,
 * and reads the compiler's date text, falling back to today.
 */
#include "wizard/about/aboutpage.h"

#include <cstdio>
#include <cstring>

#include "vex/translate.h"
#include "wizard/web/webaddresses.h"

namespace {

using vex::TranslateWx;

// Lines of thanks are broken before they reach this many characters.
constexpr size_t kThanksLineLength = 71;

wxString TableRow(const wxString& label, const wxString& value)
{
    return L"<tr><td>" + label + L"</td><td>" + value + L"</td></tr>";
}

wxString Link(const wxString& address, const wxString& text)
{
    return L"<a href=\"" + address + L"\">" + text + L"</a>";
}

wxString ColourHex(const wxColour& colour)
{
    // Each channel becomes two lowercase hex digits, so a face colour of (240, 240, 240) gives
    // "#f0f0f0".
    return wxString::Format(L"#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
}

wxString WebsiteLinks(const AboutPageContent& content)
{
    // Named links use the translated texts. The table form instead labels each row and uses the
    // address itself as the link text, which needs no translation.
    if (content.linksAsAnchors) {
        return L"<center>" + Link(content.homeLink, TranslateWx("Visit Website")) + L"<br><br>" +
               Link(content.supportLink, TranslateWx("Get Support")) + L"</center>";
    }
    return L"<table>" +
           TableRow(wxString::Format(L"%s :", TranslateWx("Internet-site")),
                    Link(content.homeLink, WebsiteAddress())) +
           TableRow(wxString::Format(L"%s :", TranslateWx("Support")),
                    Link(content.supportLink, SupportPageAddress())) +
           L"</table>";
}

// The names separated by commas, in lines that stay below the limit.
wxString ThanksLines(const std::vector<std::string>& names)
{
    wxString text;
    wxString line;
    // Each name after the first gets a comma, then either a space or a break. For "Ann" and "Bob",
    // the line "Ann," is 4 long and 4 + 3 < 71, so the result is "Ann, Bob".
    for (size_t i = 0; i < names.size(); ++i) {
        const wxString name = vex::Utf8ToLocal(names[i].c_str());
        if (i > 0) {
            line += L",";
            if (line.length() + name.length() < kThanksLineLength) {
                line += L" ";
            } else {
                text += line;
                // When a line would reach the limit, the finished line (ending in its comma) moves
                // to `text`. The "<br>" opening the new line counts 4 characters toward that
                // line's length.
                line = L"<br>";
            }
        }
        line += name;
    }
    return text + line;
}

}  // namespace

wxString BuildAboutPage(const AboutPageContent& content)
{
    wxString page =
        L"<html>" + vex::MakeHtmlHead() + L"<body bgcolor=\"" + ColourHex(content.background) + L"\">";
    // The "memory:" prefix sends the lookup to the memory file system, where the dialog published
    // the picture under this same name.
    page += wxString::Format(L"<center><img src=\"memory:%s\"></center><br><br>", kAboutImageName);
    page += L"<font size=+1>";
    page += L"<center><b>" + wxString::Format(L"%s %s", content.name, content.version) + L"</b></center>";
    page += L"</font>";

    page +=
        L"<br><br><table>" +
        TableRow(TranslateWx("Release date:"),
                 FormatReleaseDate(content.releaseDate, vex::GetLanguageCode(vex::GetCurrentLanguage()))) +
        L"</table>";
    page += L"<br><br>" + wxString::Format(TranslateWx("Copyright \u00a9 %d Dunmere. All rights reserved."),
                                           content.releaseDate.GetYear());
    page += L"<br><br>" + WebsiteLinks(content);

    page += L"<hr>" + wxString::Format(
                          L"%s %s", TranslateWx("This software uses wxWidgets. For more information go to:"),
                          Link(ToolkitWebsiteAddress(), ToolkitWebsiteAddress()));
    // Each credit flag is tested on its own bit, so any combination of the two library credits can
    // appear.
    if (content.creditFlags & kCreditJpegLibrary)
        page +=
            L"<hr>" + TranslateWx("This software is based in part on the work of the Independent JPEG Group");
    if (content.creditFlags & kCreditTiffLibrary) {
        page += L"<hr>" + TranslateWx("This software uses LibTIFF which is:") + L"<br><br>" +
                L"Copyright (c) 1988-1997 Sam Leffler<br>Copyright (c) 1991-1997 Silicon Graphics, Inc.";
    }
    if (!content.thanks.empty())
        page += L"<hr>" + TranslateWx("Special thanks to:") + L"<br><br>" + ThanksLines(content.thanks);
    page += L"</body></html>";

    // Values in the links are percent-encoded, so this finds only the key.
    page.Replace(L"&lang=", L"&%6Cang=");
    return page;
}

bool LinksShownAsAnchors(int language, const char* getSupportText)
{
    // Language 0 always gets named links. Any other language gets them only when its translation
    // of "Get Support" differs from the English text.
    return language == 0 || std::strcmp(getSupportText, "Get Support") != 0;
}

wxString FormatReleaseDate(const wxDateTime& date, const char* languageCode)
{
    // The English month name serves as the translation key, so the month follows the interface
    // language. German alone adds a period after the day.
    const wxString month = wxDateTime::GetEnglishMonthName(date.GetMonth(), wxDateTime::Name_Full);
    const bool german = std::strcmp(languageCode, "de_DE") == 0;
    return date.Format(L"%d") + (german ? L". " : L" ") + TranslateWx(month) + date.Format(L" %Y");
}

std::optional<wxDateTime> ParseCompilerDate(const char* text)
{
    // The twelve three-letter abbreviations are packed together; a match counts only when it
    // starts at a multiple of 3.
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char month[4] = {};
    int day = 0;
    int year = 0;
    // "%3s" reads at most three characters, and the length check rejects shorter tokens. "%d"
    // skips the extra blank in a date such as "May  6 2010".
    if (!text || std::sscanf(text, "%3s %d %d", month, &day, &year) != 3 || std::strlen(month) != 3)
        return std::nullopt;
    const char* found = std::strstr(kMonths, month);
    // Matches that cross two abbreviations are rejected here: "anF" is found at offset 1, which is
    // not a multiple of 3. "Jun" is found at 15, which gives month index 5.
    if (!found || (found - kMonths) % 3 != 0 || year < 1970 || day < 1)
        return std::nullopt;
    const auto monthIndex = static_cast<wxDateTime::Month>((found - kMonths) / 3);
    // This rejects days past the end of the month, e.g. "Feb 30 2010", since February 2010 has 28
    // days.
    if (day > wxDateTime::GetNumberOfDays(monthIndex, year))
        return std::nullopt;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), monthIndex, year);
}

wxDateTime GetBuildDate()
{
    // __DATE__ is the compiler's date for this file, so the result is the date this file was
    // compiled.
    if (const auto built = ParseCompilerDate(__DATE__))
        return *built;
    return wxDateTime::Today();
}

int GetBuildYear()
{
    return GetBuildDate().GetYear();
}
