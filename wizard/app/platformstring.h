#pragma once
// The short text naming the user's system that the update check and the
// website links send along with the version.
#include <wx/string.h>

// The text for a system: `osId` is the toolkit's operating-system id and
// `systemVersion` the version word in the Mac layout (major version as two
// BCD digits in the high byte, then the minor and the bug-fix digit in one
// nibble each), so 0x1058 is 10.5.8. Only Mac systems (either of the two
// lowest id bits set) report their version: "macho10.5.8i"; any other
// system reads "machoXYZ0.0".
wxString FormatPlatformString(int osId, int systemVersion);

// The text for the running system. Nothing but the Mac version word is ever
// looked at, so a Linux kernel version is never sent anywhere.
wxString GetPlatformString();
