// Links to the maker's website: the page, the query keys in their order, and
// values that cannot change the address's structure.
#include <gtest/gtest.h>

#include <vector>

#include "wizard/web/urlquery.h"
#include "wizard/web/webaddresses.h"
#include "wizard/web/websitelinks.h"

namespace {

TEST(WebsiteLinkTest, QueryTable)
{
    const struct {
        const char* name;
        WebsiteLinkFacts facts;
        const wchar_t* query;
    } cases[] = {
        {"running application in en_GB",
         {L"Grandix3", L"macho10.5.8i", L"3.0.0", L"en_GB", 'B'},
         L"&product=Grandix3&platform=macho10.5.8i&version=3.0.0&lang=en_GB"},
        {"no version",
         {L"Grandix3", L"machoXYZ0.0", L"", L"de_DE", 'B'},
         L"&product=Grandix3&platform=machoXYZ0.0&lang=de_DE"},
        {"no language",
         {L"Grandix3", L"machoXYZ0.0", L"3.0.0", L"", 'B'},
         L"&product=Grandix3&platform=machoXYZ0.0&version=3.0.0"},
        {"OEM distribution",
         {L"Grandix3", L"machoXYZ0.0", L"3.0.0", L"en_GB", 'D'},
         L"&product=Grandix3&platform=machoXYZ0.0&version=3.0.0&lang=en_GB&vc=44"},
        {"unknown distribution sends 0",
         {L"Grandix3", L"machoXYZ0.0", L"", L"", 0},
         L"&product=Grandix3&platform=machoXYZ0.0&vc=0"},
        {"blanks stay, encoded",
         {L"Grandix 3", L"macho 10", L"3 beta", L"en_GB", 'B'},
         L"&product=Grandix%203&platform=macho%2010&version=3%20beta&lang=en_GB"},
        {"query characters are encoded",
         {L"a&lang=x", L"\"><b>", L"1#2", L"x?y", 'B'},
         L"&product=a%26lang%3Dx&platform=%22%3E%3Cb%3E&version=1%232&lang=x%3Fy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWebsiteLink(c.facts), c.query) << c.name;
}

TEST(WebsiteLinkTest, HomeAndSupportDifferOnlyInThePage)
{
    const WebsiteLinkFacts facts{L"Grandix3", L"machoXYZ0.0", L"3.0.0", L"en_GB", 'B'};
    const wxString home = MakeHomePageLink(facts);
    const wxString support = MakeSupportPageLink(facts);
    EXPECT_EQ(home, WebsiteAddress() + L"visit.php?page=home" + MakeWebsiteLink(facts));
    EXPECT_EQ(support, WebsiteAddress() + L"visit.php?page=support" + MakeWebsiteLink(facts));
    EXPECT_TRUE(IsWebAddress(home));
    EXPECT_TRUE(IsWebAddress(support));
}

TEST(WebsiteLinkTest, DistributionCodeIsWidenedAsSigned)
{
    EXPECT_EQ(FormatDistributionCode('D'), L"44");
    EXPECT_EQ(FormatDistributionCode(0), L"0");
    EXPECT_EQ(FormatDistributionCode(static_cast<char>(0xC4)), L"ffffffc4");
}

TEST(UrlQueryTest, PercentEncodeKeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(PercentEncode(L"AZaz09-._~"), L"AZaz09-._~");
    EXPECT_EQ(PercentEncode(L" %/+"), L"%20%25%2F%2B");
    EXPECT_EQ(PercentEncode(wxString::FromUTF8("\xE6\x97\xA5")), L"%E6%97%A5");
    EXPECT_EQ(PercentEncode(wxString()), wxString());
}

TEST(UrlQueryTest, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    const struct {
        const wchar_t* address;
        bool web;
    } cases[] = {
        {L"http://www.example.com/", true},
        {L"HTTPS://example.com/a?b=c&d", true},
        {L"https://example.com", true},
        {L"file:///etc/passwd", false},
        {L"ftp://example.com/", false},
        {L"javascript:alert(1)", false},
        {L"mailto:a@example.com", false},
        {L"/usr/bin/xterm", false},
        {L"http:///path", false},
        {L"http://exa mple.com/", false},
        {L"http://example.com/\n-x", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

// An address with the character inside its path and inside its query.
std::vector<wxString> AddressesWith(wxUint32 code)
{
    const wxString character(wxUniChar{code});
    return {L"http://example.com/a" + character + L"b", L"https://example.com/?q=" + character};
}

void ExpectRefusedAndKept(const std::vector<wxUint32>& refused, const std::vector<wxUint32>& kept)
{
    for (const wxUint32 code : refused) {
        for (const wxString& address : AddressesWith(code))
            EXPECT_FALSE(IsWebAddress(address)) << std::hex << "U+" << code;
    }
    for (const wxUint32 code : kept) {
        for (const wxString& address : AddressesWith(code))
            EXPECT_TRUE(IsWebAddress(address)) << std::hex << "U+" << code;
    }
}

TEST(UrlQueryTest, BlanksAndControlCharactersOfAnyKindAreRefused)
{
    // C0, DEL, C1 (U+0085 among them) and every Unicode space, line and
    // paragraph separator; their neighbours are not blanks.
    ExpectRefusedAndKept({0x01, 0x09, 0x1F, 0x20, 0x7F, 0x80, 0x85, 0x9F, 0xA0, 0x1680, 0x180E, 0x2000,
                          0x2003, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000},
                         {0x7E, 0xA1, 0xE4, 0x2030, 0x3001, 0x65E5});
}

TEST(UrlQueryTest, InvisibleFormatCharactersAreRefused)
{
    // Unicode's format characters, from the soft hyphen to the tags: the
    // zero-width space, the byte-order mark and the direction override
    // among them, at both ends of their ranges. Their neighbours are
    // ordinary characters.
    ExpectRefusedAndKept({0xAD,    0x600,   0x605,   0x61C,   0x6DD,   0x70F,   0x890,   0x8E2,
                          0x200B,  0x200D,  0x200F,  0x202A,  0x202E,  0x2060,  0x2064,  0x2066,
                          0x206F,  0xFEFF,  0xFFF9,  0xFFFB,  0x110BD, 0x110CD, 0x13430, 0x1BCA0,
                          0x1D173, 0x1D17A, 0xE0001, 0xE0020, 0xE007F},
                         {0xAC, 0xAE, 0x606, 0x6DE, 0x2010, 0x2027, 0x2030, 0x2070, 0xFEFC, 0xFFFC, 0x1D172,
                          0x1D17B, 0xE0100});
}

}  // namespace
