/*
 * Builds the program's web addresses from build-time macros; the download and support pages are
 * paths under the website address, and a non-empty environment variable replaces the update
 * service's base.
 */
#include "wizard/web/webaddresses.h"

#include <cstdlib>

wxString WebsiteAddress()
{
    return wxString::FromUTF8(GRANDIX_WEBSITE_URL);
}

wxString DownloadsPageAddress()
{
    return WebsiteAddress() + L"downloads/";
}

wxString SupportPageAddress()
{
    return WebsiteAddress() + L"support/";
}

wxString ToolkitWebsiteAddress()
{
    return L"https://www.wxwidgets.org/";
}

wxString UpdateServiceAddress()
{
    const char* override = std::getenv("GRANDIX_UPDATE_SERVICE_URL");
    if (override && *override)
        return wxString::FromUTF8(override);
    return wxString::FromUTF8(GRANDIX_UPDATE_SERVICE_URL);
}
