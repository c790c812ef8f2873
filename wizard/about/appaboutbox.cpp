// The running application's About box: what it shows and what its website
// links tell the site.
#include "vex/translate.h"
#include "wizard/about/aboutbox.h"
#include "wizard/about/aboutpage.h"
#include "wizard/app/appversion.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/platformstring.h"
#include "wizard/web/websitelinks.h"

namespace {

// The product's code on the maker's website.
constexpr const wchar_t* kWebsiteProductCode = L"Grandix3";

// Every credit flag: the JPEG (1) and TIFF (2) library credits; the toolkit's
// credit is always shown.
constexpr int kAllCredits = 7;

// What the website links of the About box tell the site about the running
// application: its code, the platform, its version, the interface language
// and the distribution.
WebsiteLinkFacts RunningApplicationLinkFacts(const dmApp& app)
{
    WebsiteLinkFacts facts;
    facts.productCode = kWebsiteProductCode;
    facts.platform = GetPlatformString();
    facts.version = app.GetVersion();
    facts.languageCode = wxString::FromUTF8(vex::GetLanguageCode(vex::GetCurrentLanguage()));
    facts.distributionCode = GetDistributionCode(app);
    return facts;
}

}  // namespace

void dmApp::ShowAboutBox(wxWindow* parent)
{
    wxString version;
    ShowAboutDialog(parent, GetVendorAndProductName(), GetDisplayVersion(version), kAllCredits, nullptr,
                    RunningApplicationLinkFacts(*this));
}
