#pragma once
// A temporary file beside another file, for rewriting that file safely: the
// new contents are written to the temporary file and only replace the
// original, by a rename, once they are complete and on the device. Until then
// the original is untouched, and a temporary file that was never committed is
// deleted (also when SIGTERM, SIGINT or SIGHUP ends the program meanwhile,
// however soon after the file was made).
#include <cstddef>
#include <string>

#include "vex/platform/folderhandle.h"
#include "vex/platform/removedontermination.h"

class SiblingTempFile {
public:
    // Creates an empty, uniquely named file in the folder of `target`
    // ("<target>.tmp-" and six characters, its name cut short when that would
    // be too long), with the same permissions as `target`. Check IsValid
    // afterwards.
    explicit SiblingTempFile(const std::string& target);
    // Deletes the temporary file unless it was committed.
    ~SiblingTempFile();

    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    bool IsValid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // The system's code (errno) of the first step that failed; 0 when none did.
    int Error() const { return error_; }

    // Appends bytes; false unless all of them were written.
    bool Write(const void* data, size_t size);
    // Syncs what was written to the device and renames the temporary file
    // over the target. False when any of that fails, in which case the target
    // is unchanged and the temporary file is deleted with this object.
    bool Commit();

private:
    bool Fail(int code);
    // Makes the file under a new random name; false when no name was free.
    bool MakeUniqueFile();

    std::string target_;
    std::string path_;
    std::string name_;  // path_'s name in the folder
    // The target's folder: the file is made, renamed and removed there.
    vex::platform::FolderHandle folder_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
    vex::platform::RemovedOnTermination watch_;  // goes before folder_
};
