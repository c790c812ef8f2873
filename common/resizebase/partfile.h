#pragma once
// The file a file job writes until its output is complete: "<output>.part"
// beside the output, always a new file (never written through whatever
// holds a name already), removed should a signal end the program however
// soon after it was made, removed when the job fails wherever its folder has
// been moved meanwhile, and given the output's name in one rename.
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "vex/platform/folderhandle.h"
#include "vex/platform/removedontermination.h"
#include "vex/vexfile.h"

class PartFile {
public:
    // How many numbered names are tried when the plain one is taken.
    static constexpr int kMaxPartNumber = 1000;

    PartFile() = default;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Makes the file beside `output`: "<output>.part", or "<output>.<n>.part"
    // when that name is taken by something that is not ours (shortened to
    // fit when the output's name is near the longest the file system
    // allows). Replacing a file, it is written with that file's permission
    // bits and its owner's read and write (the metadata is read back from
    // it); a new file gets what the umask allows. Null when nothing can be
    // made, with the reason in *error (EEXIST: every name tried is taken).
    vex::VexFilePtr Create(const wxString& output, uint32_t creator, uint32_t fileType, int* error);
    // Whether this run made the file and it is neither committed nor removed.
    bool IsCreated() const { return !name_.empty(); }
    // The path the file was made at; empty before.
    const wxString& Path() const { return path_; }

    // Gives the file exactly the permission bits of the file it replaces,
    // just before it takes that file's name.
    void TakeFinalPermissions();
    // Gives the file the name `output` (a path in the folder the file was
    // made in): replacing what has that name, or only when nothing has
    // (else EEXIST). The rename is made within that folder, and only while
    // the output's path still leads to it (else ENOENT). 0, or the system's
    // reason; a file that was not renamed stays.
    int Commit(const wxString& output, bool replace);
    // Removes the file, in the folder it was made in wherever that is now.
    void Remove();

private:
    void Forget();

    vex::platform::FolderHandle folder_;
    std::string name_;  // in folder_
    wxString path_;
    int finalPermissions_ = -1;  // the replaced file's; -1: none was there
    // Declared after folder_: stops watching before the folder is closed.
    vex::platform::RemovedOnTermination watch_;
};
