#pragma once
// Where the settings files live on this platform.
//
// Each configuration has a user file, which is read and written, and a system
// file, which is only read and supplies defaults for everything the user file
// does not hold. Both are named "<configuration name> Preferences" inside a
// folder of the vendor.
#include <wx/string.h>

namespace vex::platform {

// The root of the user's settings: $XDG_CONFIG_HOME, or ~/.config when
// XDG_CONFIG_HOME is unset, empty or not absolute.
wxString UserConfigRoot();

// The vendor folder of the user's settings: $XDG_CONFIG_HOME/Dunmere, or
// ~/.config/Dunmere when XDG_CONFIG_HOME is unset, empty or not absolute.
wxString UserConfigFolder();

// The vendor folder of the system-wide settings (/etc/xdg/Dunmere).
wxString SystemConfigFolder();

// The full paths of a configuration's two files.
wxString UserConfigFile(const wxString& configName);
wxString SystemConfigFile(const wxString& configName);

// Makes the user's settings folder (and its parents) when it is missing.
// Answers whether the folder exists afterwards.
bool EnsureUserConfigFolder();

}  // namespace vex::platform
