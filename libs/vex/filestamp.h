#pragma once
// FileStamp: which file, and which version of it. The device and the inode
// name the file itself, not a name that leads to it: another program may
// point that name at a new file at any time (editors and sync tools write a
// new file and rename it over the old one). The size and the modification
// time tell versions of the same file apart.
#include <cstdint>

namespace vex {

struct FileStamp {
    bool valid = false;  // false: nothing could be examined, or it is no regular file
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    // Two invalid stamps are equal: neither describes a file.
    bool operator==(const FileStamp& other) const;
};

// The stamp of the regular file that the path leads to now.
FileStamp ReadFileStamp(const char* path);
// The stamp of the regular file open behind a descriptor: of the file being
// read, whatever its name leads to by now.
FileStamp ReadFileStamp(int descriptor);

}  // namespace vex
