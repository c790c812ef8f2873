// Entry points of the About box and the update check of the running
// application.
#include "wizard/appperiphery.h"

#include "vex/translate.h"
#include "wizard/aboutbox.h"
#include "wizard/aboutpage.h"
#include "wizard/appversion.h"
#include "wizard/dmapp.h"
#include "wizard/platformstring.h"
#include "wizard/updatecheck.h"
#include "wizard/websitelinks.h"

namespace {

// The product's code on the maker's website.
constexpr const wchar_t* kWebsiteProductCode = L"Grandix3";

// Every credit flag: the JPEG (1) and TIFF (2) library credits; the toolkit's
// credit is always shown.
constexpr int kAllCredits = 7;

}  // namespace

bool HasAboutBox()
{
    return true;
}

bool HasUpdateCheck()
{
    return true;
}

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

void dmApp::ShowAboutBox(wxWindow* parent)
{
    wxString version;
    ShowAboutDialog(parent, GetVendorAndProductName(), GetDisplayVersion(version), kAllCredits, nullptr,
                    RunningApplicationLinkFacts(*this));
}

void dmApp::StartUpdateCheck()
{
    // The version asked about is the program's own, whatever GetVersion of a
    // subclass says.
    RunUpdateCheck(GetAppName(), wxString::FromUTF8(kGrandixVersion), wxString(), wxString());
}
