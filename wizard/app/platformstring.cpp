/*
 * Builds the platform text from the toolkit's OS id and version parts. GetPlatformString packs
 * them into the Mac version word, and FormatPlatformString unpacks that word again, so both must
 * keep the same layout.
 */
#include "wizard/app/platformstring.h"

#include <wx/platinfo.h>
#include <wx/utils.h>

namespace {

int FromBcd(int byte)
{
    return ((byte >> 4) & 0xF) * 10 + (byte & 0xF);
}

int ToBcd(int value)
{
    // ToBcd(10) gives 0x10, and FromBcd(0x10) gives 10 again; a value above 99 loses its hundreds.
    return ((value / 10 % 10) << 4) | (value % 10);
}

bool IsMacSystem(int osId)
{
    return (osId & 0x3) != 0;
}

}  // namespace

wxString FormatPlatformString(int osId, int systemVersion)
{
    if (!IsMacSystem(osId))
        return L"machoXYZ0.0";
    const int major = FromBcd((systemVersion >> 8) & 0xFF);
    const int minor = systemVersion & 0xFF;
    // The version word 0x1058 gives major 10 and minor nibbles 5 and 8, which yields
    // "macho10.5.8i".
    return wxString::Format(L"macho%d.%d.%d%s", major, (minor >> 4) & 0xF, minor & 0xF, L"i");
}

wxString GetPlatformString()
{
    int major = 0;
    int minor = 0;
    int micro = 0;
    const int osId = wxGetOsVersion(&major, &minor, &micro);
    // The toolkit gives the parts as numbers; the Mac version word holds them
    // as BCD and single digits.
    const int versionWord =
        IsMacSystem(osId) ? (ToBcd(major) << 8) | ((minor & 0xF) << 4) | (micro & 0xF) : 0;
    return FormatPlatformString(osId, versionWord);
}
