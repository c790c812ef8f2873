#pragma once
// The HTML page of the About box: the product picture, name, version and
// release date, the rights notice, links to the maker's website and the
// credits of the libraries the program uses.
#include <optional>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/string.h>

// Credit flags: which library credits the page shows besides the toolkit's.
enum AboutCredits : int {
    kCreditJpegLibrary = 1,
    kCreditTiffLibrary = 2,
};

// The name under which the page finds the product picture in the toolkit's
// memory file system.
inline constexpr const wchar_t* kAboutImageName = L"about.png";

struct AboutPageContent {
    wxString name;     // the vendor and product name
    wxString version;  // the version as shown; may be empty
    int creditFlags = 0;
    std::vector<std::string> thanks;  // names to thank, UTF-8; usually none
    wxDateTime releaseDate;           // the build date
    wxString homeLink;                // the two website links
    wxString supportLink;
    bool linksAsAnchors = true;  // false: a table of the addresses instead
    wxColour background;         // the dialog face colour
};

// The page as the HTML window shows it. Link addresses carry their language
// key as "&%6Cang=": the HTML parser would read "&lang=" as a character
// entity, while a web server decodes %6C to the letter l.
wxString BuildAboutPage(const AboutPageContent& content);

// Whether the website links can be shown as named links: in English, and in
// any language that has translated the link texts (`getSupportText` is the
// current translation of "Get Support"). Otherwise the page lists the
// addresses themselves, which need no translation.
bool LinksShownAsAnchors(int language, const char* getSupportText);

// The release date as the page shows it: "26 May 2010", or "26. Mai 2010"
// in German; the month name is translated into the interface language.
wxString FormatReleaseDate(const wxDateTime& date, const char* languageCode);

// The compiler's date text ("May 26 2010", or "May  6 2010"), or nothing
// when it does not read as a date.
std::optional<wxDateTime> ParseCompilerDate(const char* text);

// The date the program was built, or today when the compiler's date cannot
// be read; GetBuildYear is its year.
wxDateTime GetBuildDate();
int GetBuildYear();
