/*
 * Answers folder requests from the toolkit's standard paths, the kernel's link to the running
 * program and the user settings root. GetSpecialFolder dispatches on the kind. Desktop and
 * documents fall back to the home folder through FolderOrHome when the toolkit's answer is empty
 * or names no existing folder. Preferences makes its folder, parents included, before returning
 * it. Any other kind gives an empty name.
 */
#include "vex/platform/specialfolders.h"

#include <filesystem>
#include <system_error>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "vex/platform/configfiles.h"

namespace vex::platform {

namespace {

wxFileName FolderOrHome(const wxString& folder)
{
    if (!folder.empty() && wxDirExists(folder))
        return wxFileName::DirName(folder);
    return wxFileName::DirName(wxGetHomeDir());
}

}  // namespace

wxFileName GetModulePath()
{
    std::error_code error;
    // /proc/self/exe is a symbolic link to the program's file. A read error, such as when /proc is
    // not mounted, or an empty target gives an empty name.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty())
        return wxFileName();
    return wxFileName(wxString::FromUTF8(exe.string().c_str()));
}

wxFileName GetSpecialFolder(int kind)
{
    const wxStandardPaths& paths = wxStandardPaths::Get();
    switch (kind) {
    case kFolderTemporary:
        return wxFileName::DirName(paths.GetTempDir());
    case kFolderDesktop:
        return FolderOrHome(paths.GetUserDir(wxStandardPaths::Dir_Desktop));
    case kFolderDocuments:
        return FolderOrHome(paths.GetDocumentsDir());
    case kFolderModule:
        return GetModulePath();
    case kFolderPreferences: {
        const wxString folder = UserConfigRoot();
        if (!wxDirExists(folder)) {
            // Keeps a failed Mkdir from logging a message; the folder's name is returned whether
            // or not it could be made.
            wxLogNull silence;
            wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        }
        return wxFileName::DirName(folder);
    }
    default:
        return wxFileName();
    }
}

}  // namespace vex::platform
