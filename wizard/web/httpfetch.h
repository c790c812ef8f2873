#pragma once
// One plain-HTTP GET, for the update check.
#include <optional>
#include <string>

#include <wx/string.h>

// How long a connection and each read may wait, and how long the whole body
// may take to arrive.
inline constexpr int kHttpTimeoutSeconds = 10;

// The body of the page at an http:// address, at most `maxBytes` of it, or
// nothing when the address is not http, the server cannot be reached, does not
// answer in time or answers with any status but 200 (a redirect or an error
// page is not the answer that was asked for). Blocks the calling thread; on
// the GUI thread the toolkit dispatches events while it waits.
std::optional<std::string> FetchHttpPage(const wxString& address, size_t maxBytes,
                                         int timeoutSeconds = kHttpTimeoutSeconds);
