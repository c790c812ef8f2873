/*
 * Fills an empty version with the program's constant, then cuts one trailing ".0" in place.
 */
#include "wizard/app/appversion.h"

wxString& GetDisplayVersion(wxString& version)
{
    if (version.empty())
        version = wxString::FromUTF8(kGrandixVersion);
    if (version.EndsWith(L".0"))
        version.Truncate(version.rfind(L'.'));
    return version;
}
