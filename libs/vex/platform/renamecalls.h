#pragma once
// The system calls that give a file a second or a new name without
// replacing anything, reached through a table so that a test can play a
// file system that lacks them (a folder shared with a virtual machine, some
// FUSE and network mounts have neither a rename that refuses to replace nor
// hard links). Each answers as the system call does: 0, or -1 with errno.
namespace vex::platform {

struct RenameCalls {
    // renameat2 with RENAME_NOREPLACE.
    int (*renameNoReplace)(int fromFolder, const char* from, int toFolder, const char* to);
    // linkat without flags: a second name, never followed at `from`.
    int (*link)(int fromFolder, const char* from, int toFolder, const char* to);
};

// The calls in use: the system's own unless a test has put others in.
const RenameCalls& CurrentRenameCalls();

// Puts other calls in use while it lives, for tests; the previous ones
// come back when it ends.
class ReplacedRenameCalls {
public:
    explicit ReplacedRenameCalls(const RenameCalls& calls);
    ~ReplacedRenameCalls();
    ReplacedRenameCalls(const ReplacedRenameCalls&) = delete;
    ReplacedRenameCalls& operator=(const ReplacedRenameCalls&) = delete;

private:
    RenameCalls calls_;
    const RenameCalls* previous_;
};

}  // namespace vex::platform
