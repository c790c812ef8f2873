#pragma once
// Where the maker's website and update service live. The addresses are fixed
// when the program is built; only the update service can be pointed elsewhere,
// through the environment, so that tests can answer for it.
#include <wx/string.h>

// The maker's website, ending in "/".
wxString WebsiteAddress();

// The page that lists the downloads, opened when an update offers no page of
// its own.
wxString DownloadsPageAddress();

// The support page as the About box shows it where it lists addresses.
wxString SupportPageAddress();

// The toolkit's website, credited in the About box.
wxString ToolkitWebsiteAddress();

// The update service, ending in "/": the build's address, or the value of
// GRANDIX_UPDATE_SERVICE_URL when that is set and not empty.
wxString UpdateServiceAddress();
