/*
 * Opens web addresses through a replaceable launcher kept in a function-local static, falling back
 * to the toolkit's default browser.
 */
#include "wizard/web/browserlauncher.h"

#include <utility>

#include <wx/utils.h>

#include "wizard/web/urlquery.h"

namespace {

BrowserLauncher& Launcher()
{
    static BrowserLauncher launcher;
    return launcher;
}

}  // namespace

void SetBrowserLauncher(BrowserLauncher launcher)
{
    Launcher() = std::move(launcher);
}

bool OpenInBrowser(const wxString& address)
{
    if (!IsWebAddress(address))
        return false;
    // An empty function means no launcher was set, so the toolkit opens the address.
    if (Launcher())
        return Launcher()(address);
    return wxLaunchDefaultBrowser(address);
}
