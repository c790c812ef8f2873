// Choosing the interface language at start-up.
#include <wx/intl.h>

#include "vex/settings.h"
#include "vex/translate.h"

namespace vex {

namespace {

// The stored value that means "follow the system's language".
const wxString kSystemLanguageCode = wxString::FromUTF8("EN_US");

}  // namespace

SystemLanguageInfo QuerySystemLanguage()
{
    SystemLanguageInfo info;
    const int language = wxLocale::GetSystemLanguage();
    if (language != wxLANGUAGE_UNKNOWN && language != wxLANGUAGE_DEFAULT)
        info.canonicalName = wxLocale::GetLanguageCanonicalName(language);
    info.japaneseCodePage = wxLocale::GetSystemEncoding() == wxFONTENCODING_CP932;
    return info;
}

wxString ResolveStartLanguageCode(const wxString& code, const SystemLanguageInfo& system)
{
    if (code.Upper() != kSystemLanguageCode)
        return code;
    wxString resolved = code;
    if (!system.canonicalName.empty())
        resolved = system.canonicalName;
    // A Japanese code page shows Japanese text whatever language the system
    // reports, so the interface follows the code page.
    if (system.japaneseCodePage)
        resolved = wxString::FromUTF8("ja_JP");
    return resolved;
}

int StartLanguage(const wxString& code)
{
    wxString wanted = code;
    if (wanted.empty())
        wanted = ReadLanguage(kSystemLanguageCode);
    wanted = ResolveStartLanguageCode(wanted, QuerySystemLanguage());
    const int language = FindLanguage(wanted.utf8_string(), false);
    if (language < 0)
        return 0;
    SetLanguage(language);
    return language;
}

}  // namespace vex
