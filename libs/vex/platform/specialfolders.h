#pragma once
// The running program's file and the special folders of the user's system.
#include <wx/filename.h>

namespace vex::platform {

enum SpecialFolder {
    kFolderTemporary = 0,
    kFolderSystem = 1,
    kFolderApplications = 2,
    kFolderDesktop = 3,
    kFolderDocuments = 5,
    kFolderModule = 6,  // the running program's file, as GetModulePath
    kFolderPreferences = 8,
};

// The file of the running program; an empty name when it cannot be found.
wxFileName GetModulePath();

// A special folder as a folder name:
// - temporary: the system's temporary folder;
// - desktop and documents: the user's folders of that name, or the home
//   folder where the user has none (a missing one is not made);
// - preferences: the user's settings folder ($XDG_CONFIG_HOME or ~/.config),
//   made when missing;
// - module: the running program's file.
// System and applications have no single folder here, and they, like every
// other kind, give an empty name.
wxFileName GetSpecialFolder(int kind);

}  // namespace vex::platform
