#pragma once
// Links to the maker's website. Both pages go through the site's redirect
// page "visit.php", whose query names the wanted page and who asks for it, so
// the site can answer in the right language and for the right product.
#include <wx/string.h>

// What a link tells the website about the product that asks.
struct WebsiteLinkFacts {
    wxString productCode;   // the product's code on the website
    wxString platform;      // the platform text of the running system
    wxString version;       // the product's version; empty leaves it out
    wxString languageCode;  // the interface language's code; empty leaves it out
    char distributionCode = 'B';
};

// The product query: "&product=…&platform=…", then "&version=…", "&lang=…"
// when known, and "&vc=<hex>" for any distribution but the ordinary one 'B'.
// Values are percent-encoded; blanks are kept (as %20).
wxString MakeWebsiteLink(const WebsiteLinkFacts& facts);

// The website's address, "visit.php?page=home" or "…page=support", and the
// product query.
wxString MakeHomePageLink(const WebsiteLinkFacts& facts);
wxString MakeSupportPageLink(const WebsiteLinkFacts& facts);

// The distribution code as a query sends it: the character widened as a
// signed char, in lower-case hexadecimal ('D' gives "44").
wxString FormatDistributionCode(char code);
