/*
 * Wraps a directory descriptor opened with O_PATH. OpenFolderOf opens the folder of a file's path,
 * Fd serves the *at() calls, and CheckStillFolderOf compares device and inode to see whether the
 * path still names that folder. Moves hand the descriptor over and leave -1 behind, so one object
 * closes it.
 */
#include "vex/platform/folderhandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vex::platform {

FolderHandle::~FolderHandle()
{
    Close();
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    // Without this check a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {

// The folder part of a file's path: "photo.jpg" is in ".".
std::string FolderPartOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A slash at index 0 means the root, so "/a.txt" gives "/" while "dir/a.txt" gives "dir".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FolderHandle::OpenFolderOf(const std::string& path, int* error)
{
    Close();
    // Only a handle to name files by: nothing in the folder is read through it.
    fd_ = ::open(FolderPartOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0 && error != nullptr)
        *error = errno;
    return fd_ >= 0;
}

int FolderHandle::CheckStillFolderOf(const std::string& path) const
{
    struct stat held {};
    if (::fstat(fd_, &held) != 0)
        return errno;
    struct stat named {};
    if (::stat(FolderPartOf(path).c_str(), &named) != 0)
        return errno;
    // Device and inode together identify the folder, whatever path now leads to it.
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? 0 : ENOENT;
}

void FolderHandle::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Reset even when already closed, so a second Close or the destructor never closes a number
    // the system has handed out again.
    fd_ = -1;
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vex::platform
