#pragma once
// wxVexFile: a VexFile over a file of the platform, read and written through
// the toolkit's file class. Made only by the file system (FileSys), which
// never hands out an unopened one; ended with Close().
#include <cstdint>
#include <memory>

#include <wx/file.h>

#include "vex/backgroundsync.h"
#include "vex/platform/guardedmapping.h"
#include "vex/vexfile.h"

namespace vex {

class wxVexFile : public VexFile {
public:
    // Opens `name` in `mode` (kModeWrite creates or empties it, kModeRead,
    // kModeReadWrite). A file created for writing is given the type and
    // creator codes when it is closed. Only a regular file is opened for
    // reading: a named pipe would keep the open waiting for a writer, and a
    // device or a folder is no file to read either. Null when the file cannot
    // be opened; no message is shown.
    static wxVexFile* Open(const string& name, int mode, uint32_t creator, uint32_t type);
    // Creates `name` for writing only when nothing of that name exists: an
    // existing file, folder or symbolic link (even one that points nowhere)
    // is never opened, followed or emptied. The file gets exactly the
    // permission bits given, or with FileSys::kDefaultPermissions (-1) what
    // the umask allows of 0666. Null when it cannot be created, with the
    // system's reason (errno) in *error when that is given.
    static wxVexFile* CreateNew(const string& name, uint32_t creator, uint32_t type, int* error,
                                int permissions);
    // The step of CreateNew that makes the file, for a caller that must
    // note it down the instant it exists (RemovedOnTermination::Create):
    // `name` in `folder` (its descriptor, or AT_FDCWD when `name` is a
    // path), opened for writing. The descriptor, or -1 with errno set.
    static int CreateNewDescriptor(int folder, const char* name, int permissions);
    // Takes over `fd`, a file just made by CreateNewDescriptor under `name`.
    static wxVexFile* Adopt(const string& name, int fd, uint32_t creator, uint32_t type);

    // Errors show in the results only: the toolkit logs nothing, so the
    // caller can report them in its own words. An error reads as 0 bytes.
    int64_t Read(void* destination, int64_t count) override;
    int64_t Write(const void* source, int64_t count) override;
    int64_t Tell() override;
    // A target before the start leaves the position where it is.
    int64_t Seek(int64_t offset, int origin) override;
    bool Truncate() override { return false; }
    // Closes the file, sets its codes when this object created it, deletes it.
    bool Destroy() override;
    // A file written to is synced to its device (fsync) before it is closed,
    // so that a full disk or a failing device shows here and not later. A
    // big one has been flushed along the way (BackgroundSync), so little is
    // left for that sync.
    bool FinishWriting() override;
    // EIO too when a page of the mapping was cut off the file (see MapData).
    int GetError() const override;
    // Maps the whole file read-only, once; later calls give the same address.
    // Null when the file is empty or cannot be mapped. Should another program
    // cut the file short meanwhile, the pages it lost read as zeros instead of
    // ending the program (GuardedMapping), and GetError tells the reader to
    // throw away what it read.
    void* MapData() override;
    void UnmapData() override;
    string GetName() override { return name_; }
    FileStamp GetStamp() override { return ReadFileStamp(file_.fd()); }

    uint32_t FileType() const { return type_; }
    uint32_t Creator() const { return creator_; }

protected:
    ~wxVexFile() override;

private:
    wxVexFile(const string& name, int mode);

    std::unique_ptr<platform::GuardedMapping> mapping_;
    string name_;
    wxFile file_;
    bool setTypeOnClose_ = false;
    uint32_t type_ = 0;
    uint32_t creator_ = 0;
    int error_ = 0;  // the first failure's errno
    // Flushes a big file while it is written; made with the first write.
    std::unique_ptr<BackgroundSync> backgroundSync_;

    void NoteError(int code);
    // Counts bytes written towards the next background flush.
    void NoteWritten(int64_t written);
    // Closes the handle once (syncing first when written to); false on failure.
    bool CloseHandle();
};

}  // namespace vex
