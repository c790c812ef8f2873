/*
 * Builds settings paths from XDG_CONFIG_HOME or the home folder. The root feeds the vendor folder,
 * which feeds each user file's path, while the system folder and files sit under /etc/xdg.
 */
#include "vex/platform/configfiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace vex::platform {

namespace {

const wxString kVendorFolder = L"Dunmere";
const wxString kFileSuffix = L" Preferences";

}  // namespace

wxString UserConfigRoot()
{
    // The XDG rules say a relative value must be ignored.
    wxString xdg;
    // An empty or relative XDG_CONFIG_HOME falls through, so a value such as "config" gives
    // ~/.config rather than a path relative to the working folder.
    if (wxGetEnv(L"XDG_CONFIG_HOME", &xdg) && !xdg.empty() && wxFileName(xdg).IsAbsolute())
        return xdg;
    wxFileName fallback = wxFileName::DirName(wxGetHomeDir());
    fallback.AppendDir(L".config");
    return fallback.GetPath();
}

wxString UserConfigFolder()
{
    wxFileName folder = wxFileName::DirName(UserConfigRoot());
    folder.AppendDir(kVendorFolder);
    return folder.GetPath();
}

wxString SystemConfigFolder()
{
    return L"/etc/xdg/" + kVendorFolder;
}

wxString UserConfigFile(const wxString& configName)
{
    // The suffix is appended to the name, so "Scan" gives ".../Scan Preferences". The file itself
    // is not made here.
    return wxFileName(UserConfigFolder(), configName + kFileSuffix).GetFullPath();
}

wxString SystemConfigFile(const wxString& configName)
{
    return wxFileName(SystemConfigFolder(), configName + kFileSuffix).GetFullPath();
}

bool EnsureUserConfigFolder()
{
    const wxString folder = UserConfigFolder();
    if (wxDirExists(folder))
        return true;
    // wxPATH_MKDIR_FULL also makes every missing parent, such as ~/.config when it does not exist
    // yet.
    return wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

}  // namespace vex::platform
