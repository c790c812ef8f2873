/*
 * Fills a FileStamp from stat or fstat. Any failure, or anything other than a regular file, gives
 * the default invalid stamp.
 */
#include "vex/filestamp.h"

#include <sys/stat.h>

namespace vex {

namespace {

FileStamp StampOf(const struct stat& status)
{
    FileStamp stamp;
    // A negative size is treated the same as a non-regular file.
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        return stamp;
    stamp.valid = true;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = static_cast<uint64_t>(status.st_size);
    // Nanoseconds come from st_mtim, so writes within one second can still be told apart.
    stamp.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return stamp;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const
{
    if (valid != other.valid)
        return false;
    // Invalid stamps compare equal whatever their other fields hold.
    if (!valid)
        return true;
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

FileStamp ReadFileStamp(const char* path)
{
    struct stat status {};
    // A null path is handled the same as a failed stat.
    if (path == nullptr || ::stat(path, &status) != 0)
        return FileStamp();
    return StampOf(status);
}

FileStamp ReadFileStamp(int descriptor)
{
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return FileStamp();
    return StampOf(status);
}

}  // namespace vex
