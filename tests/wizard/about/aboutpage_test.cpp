// The About box's page: credits by flag, the two ways of showing the website
// links, the language key in link addresses, and the release date.
#include <gtest/gtest.h>

#include "vex/translate.h"
#include "wizard/about/aboutpage.h"
#include "wizard/web/webaddresses.h"
#include "wizard/web/websitelinks.h"

namespace {

// Switches the interface language for one test and back to English after it.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* code) { vex::SetLanguage(vex::FindLanguage(code, false)); }
    // Language 0 restores English even when a test fails part-way, so later tests build English
    // pages.
    ~ScopedLanguage() { vex::SetLanguage(0); }
};

AboutPageContent Content(int credits)
{
    const WebsiteLinkFacts facts{L"Grandix3", L"machoXYZ0.0", L"3.0.0",
                                 wxString::FromUTF8(vex::GetLanguageCode(vex::GetCurrentLanguage())), 'B'};
    AboutPageContent content;
    content.name = L"Dunmere Grandix";
    content.version = L"3.0";
    content.creditFlags = credits;
    content.releaseDate = wxDateTime(26, wxDateTime::May, 2010);
    content.homeLink = MakeHomePageLink(facts);
    content.supportLink = MakeSupportPageLink(facts);
    // Written into the page as lowercase hex, #efebe7.
    content.background = wxColour(0xEF, 0xEB, 0xE7);
    return content;
}

bool Has(const wxString& page, const wxString& part)
{
    return page.Find(part) != wxNOT_FOUND;
}

TEST(AboutPageTest, CreditFlagsChooseTheLibraryCredits)
{
    const struct {
        int flags;
        bool jpeg;
        bool tiff;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {7, true, true}};
    for (const auto& c : cases) {
        const wxString page = BuildAboutPage(Content(c.flags));
        // Labels any failure in this round with its flags value.
        SCOPED_TRACE(c.flags);
        // The toolkit credit appears whatever the flags.
        EXPECT_TRUE(Has(page, L"This software uses wxWidgets. For more information go to: <a href=\"" +
                                  ToolkitWebsiteAddress() + L"\">"));
        EXPECT_EQ(Has(page, L"<hr>This software is based in part on the work of the Independent JPEG Group"),
                  c.jpeg);
        EXPECT_EQ(Has(page, L"<hr>This software uses LibTIFF which is:<br><br>Copyright (c) 1988-1997 Sam "
                            L"Leffler<br>Copyright (c) 1991-1997 Silicon Graphics, Inc."),
                  c.tiff);
    }
}

TEST(AboutPageTest, PageHasHeadPictureNameAndBackground)
{
    const wxString page = BuildAboutPage(Content(7));
    EXPECT_TRUE(page.StartsWith(L"<html>" + vex::MakeHtmlHead() + L"<body bgcolor=\"#efebe7\">"));
    EXPECT_TRUE(Has(page, L"<center><img src=\"memory:about.png\"></center><br><br><font size=+1>"
                          L"<center><b>Dunmere Grandix 3.0</b></center></font>"));
    EXPECT_TRUE(Has(page, L"<br><br>Copyright \u00a9 2010 Dunmere. All rights reserved."));
    EXPECT_TRUE(page.EndsWith(L"</body></html>"));
    // No thanks are set, so the thanks section is absent.
    EXPECT_FALSE(Has(page, L"Special thanks"));
}

TEST(AboutPageTest, EnglishShowsTwoNamedLinksWithTheEscapedLanguageKey)
{
    const AboutPageContent content = Content(7);
    const wxString page = BuildAboutPage(content);
    wxString home = content.homeLink;
    wxString support = content.supportLink;
    // Replace returns its count, so each link must hold exactly one &lang= before its escaped form
    // is searched for.
    ASSERT_EQ(home.Replace(L"&lang=", L"&%6Cang="), 1u);
    ASSERT_EQ(support.Replace(L"&lang=", L"&%6Cang="), 1u);
    EXPECT_TRUE(Has(page, L"<br><br><center><a href=\"" + home + L"\">Visit Website</a><br><br><a href=\"" +
                              support + L"\">Get Support</a></center>"));
    EXPECT_TRUE(Has(page, L"&%6Cang=en_GB"));
    // No unescaped key may remain anywhere in the page.
    EXPECT_FALSE(Has(page, L"&lang="));
    EXPECT_FALSE(Has(page, L"<table><tr><td>Internet-site :"));
}

TEST(AboutPageTest, UntranslatedLinkTextsGiveATableOfAddresses)
{
    AboutPageContent content = Content(0);
    // With anchors off, each row shows the address itself as the link text.
    content.linksAsAnchors = false;
    const wxString page = BuildAboutPage(content);
    wxString home = content.homeLink;
    home.Replace(L"&lang=", L"&%6Cang=");
    EXPECT_TRUE(Has(page, L"<br><br><table><tr><td>Internet-site :</td><td><a href=\"" + home + L"\">" +
                              WebsiteAddress() + L"</a></td></tr><tr><td>Support :</td><td>"));
    // Only the support row's link text is checked here, not its href.
    EXPECT_TRUE(Has(page, L"\">" + SupportPageAddress() + L"</a></td></tr></table>"));
    EXPECT_FALSE(Has(page, L"Visit Website"));
}

TEST(AboutPageTest, LinksAreNamedInEnglishOrWhereTranslated)
{
    // Language 0 always gets named links; any other language gets them only when the support text
    // differs from the English one.
    EXPECT_TRUE(LinksShownAsAnchors(0, "Get Support"));
    EXPECT_TRUE(LinksShownAsAnchors(5, "Support erhalten"));
    EXPECT_FALSE(LinksShownAsAnchors(5, "Get Support"));
}

TEST(AboutPageTest, GermanPageHasGermanDateAndTexts)
{
    ScopedLanguage german("de_DE");
    const wxString page = BuildAboutPage(Content(0));
    EXPECT_TRUE(Has(page, L"26. Mai 2010"));
    EXPECT_TRUE(Has(page, L"Alle Rechte vorbehalten"));
    EXPECT_TRUE(Has(page, L"&%6Cang=de_DE"));
    // The link text follows the translation of the current language.
    EXPECT_TRUE(Has(page, vex::TranslateWx("Get Support")));
}

TEST(ReleaseDateTest, DayMonthAndYear)
{
    const wxDateTime may26(26, wxDateTime::May, 2010);
    EXPECT_EQ(FormatReleaseDate(may26, "en_US"), L"26 May 2010");
    // The day is always two digits, so 6 becomes 06, and the month is written in full.
    EXPECT_EQ(FormatReleaseDate(wxDateTime(6, wxDateTime::Dec, 2024), "en_GB"), L"06 December 2024");
    // Only the German form puts a full stop after the day.
    EXPECT_EQ(FormatReleaseDate(may26, "de_DE"), L"26. May 2010");
    ScopedLanguage french("fr_FR");
    // With French active the same date takes the translated month name.
    EXPECT_EQ(FormatReleaseDate(may26, "fr_FR"), L"26 " + vex::TranslateWx("May") + L" 2010");
}

TEST(ReleaseDateTest, CompilerDates)
{
    EXPECT_EQ(ParseCompilerDate("May 26 2010"), wxDateTime(26, wxDateTime::May, 2010));
    // The day may be padded with a space, as in the standard __DATE__ form.
    EXPECT_EQ(ParseCompilerDate("Jan  6 2025"), wxDateTime(6, wxDateTime::Jan, 2025));
    // Each of these is rejected: empty text, placeholder characters, an unknown or scrambled
    // month, a day the month lacks and day 0.
    for (const char* bad : {"", "??? ?? ????", "Foo 12 2010", "Feb 30 2010", "ayJ 1 2010", "May 0 2010"})
        EXPECT_FALSE(ParseCompilerDate(bad)) << bad;
    EXPECT_FALSE(ParseCompilerDate(nullptr));
    EXPECT_GE(GetBuildYear(), 2024);
}

TEST(AboutPageTest, ThanksAreListedInLinesBelowTheLimit)
{
    AboutPageContent content = Content(0);
    // Names are UTF-8, and the page holds them as wide text, so Bj\xC3\xB6rn appears as Björn.
    content.thanks = {"Ann", "Bj\xC3\xB6rn", std::string(60, 'c'), "Dee"};
    const wxString page = BuildAboutPage(content);
    // Names are joined by commas; the 60-character name would push the line past its limit, so a
    // break comes before it, and Dee still fits after it.
    EXPECT_TRUE(Has(page, L"<hr>Special thanks to:<br><br>Ann, Bj\u00f6rn,<br>" + wxString(60, L'c') +
                              L", Dee</body>"));
}

}  // namespace
