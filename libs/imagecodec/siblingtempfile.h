#pragma once
// A temporary file beside another file, for rewriting that file safely: the
// new contents are written to the temporary file and only replace the
// original, by a rename, once they are complete. Until then the original is
// untouched, and a temporary file that was never committed is deleted.
#include <string>

class SiblingTempFile {
public:
    // Creates an empty, uniquely named file in the folder of `target`, with
    // the same permissions as `target`. Check IsValid afterwards.
    explicit SiblingTempFile(const std::string& target);
    // Deletes the temporary file unless it was committed.
    ~SiblingTempFile();

    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    bool IsValid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    // Copies the target's current contents into the temporary file.
    bool CopyFromTarget();
    // Renames the temporary file over the target. False when that fails, in
    // which case the target is unchanged and the temporary file is deleted
    // with this object.
    bool Commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};
