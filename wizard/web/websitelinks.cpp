/*
 * Builds the website links: MakeVisitLink puts the site address and "visit.php?page=" before the
 * product query from MakeWebsiteLink, which formats the distribution code through
 * FormatDistributionCode.
 */
#include "wizard/web/websitelinks.h"

#include "wizard/web/urlquery.h"
#include "wizard/web/webaddresses.h"

namespace {

wxString MakeVisitLink(const wxString& page, const WebsiteLinkFacts& facts)
{
    // The page name goes in unencoded, and the product query begins with "&", so it follows the
    // page directly.
    return WebsiteAddress() + L"visit.php?page=" + page + MakeWebsiteLink(facts);
}

}  // namespace

wxString FormatDistributionCode(char code)
{
    // Widening through signed char makes a byte above 0x7F negative, so with a 32-bit unsigned,
    // 0x80 gives "ffffff80".
    const int widened = static_cast<signed char>(code);
    return wxString::Format(L"%x", static_cast<unsigned>(widened));
}

wxString MakeWebsiteLink(const WebsiteLinkFacts& facts)
{
    wxString query =
        L"&product=" + PercentEncode(facts.productCode) + L"&platform=" + PercentEncode(facts.platform);
    // Empty version and language are left out of the query entirely rather than sent blank.
    if (!facts.version.empty())
        query += L"&version=" + PercentEncode(facts.version);
    if (!facts.languageCode.empty())
        query += L"&lang=" + PercentEncode(facts.languageCode);
    // Unlike the update query, a code of 0 is sent too: the site then knows
    // that the distribution could not be told.
    if (facts.distributionCode != 'B')
        query += L"&vc=" + FormatDistributionCode(facts.distributionCode);
    return query;
}

wxString MakeHomePageLink(const WebsiteLinkFacts& facts)
{
    return MakeVisitLink(L"home", facts);
}

wxString MakeSupportPageLink(const WebsiteLinkFacts& facts)
{
    return MakeVisitLink(L"support", facts);
}
