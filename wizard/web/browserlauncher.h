#pragma once
// Opens web pages in the user's default browser.
#include <functional>

#include <wx/string.h>

// Hands the address to the browser when it is an http or https address
// (IsWebAddress); anything else is refused and answers false.
bool OpenInBrowser(const wxString& address);

// Replaces the way addresses reach the browser (the toolkit's
// wxLaunchDefaultBrowser); an empty function restores it. Tests use it to see
// which address a click would open.
using BrowserLauncher = std::function<bool(const wxString& address)>;
void SetBrowserLauncher(BrowserLauncher launcher);
