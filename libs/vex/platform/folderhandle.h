#pragma once
// A folder held open by its descriptor: files made in it through the
// descriptor can still be renamed and removed there when the folder is
// renamed or moved meanwhile, where a path would find nothing, or another
// folder's file.
#include <string>

namespace vex::platform {

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens the folder that holds `path` (a file's path: "photo.jpg" is in
    // "."). False, with the system's reason (errno) in *error, when it
    // cannot be opened.
    bool OpenFolderOf(const std::string& path, int* error);
    // 0 when the folder that holds `path` (links followed, as when it was
    // opened) is still this one; else why not: ENOENT when that path leads
    // to no folder any more, or to another one (the folder was moved, or a
    // link to another folder took its name), or the system's reason.
    int CheckStillFolderOf(const std::string& path) const;
    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, for the *at() calls; -1 when closed.
    int Fd() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
};

// The last part of a path, the name a file has in its folder.
std::string FileNameOf(const std::string& path);

}  // namespace vex::platform
