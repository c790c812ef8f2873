#pragma once
// FileSys: the file-system interface through which the library opens,
// creates, lists, renames and removes files and folders, with the shared
// operations built on it (copying, reading and writing text lines, the log of
// opened files). NewFileSys makes the one for the platform's files.
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "vex/platform/specialfolders.h"
#include "vex/vexfile.h"
#include "vex/vexstring.h"

namespace vex {

// A point in time in local time, as the file times are reported.
struct FileTime {
    int day = 0;    // of the month, 1..31
    int month = 0;  // 0 = January
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Steers a copy from another thread and tells how large it is.
struct CopyControl {
    // Set to stop the copy before its next chunk.
    std::atomic<bool> cancel{false};
    // The bytes the copy has to move, stored when it starts.
    std::atomic<uint64_t> size{0};
};

class FileSys {
public:
    // ListDir flags.
    static constexpr int kListRecursive = 1;
    static constexpr int kListFullPaths = 4;
    // WriteLines flags.
    static constexpr int kLinesAppend = 1;
    static constexpr int kLinesNoFinalEnding = 2;

    FileSys() = default;
    FileSys(const FileSys&) = delete;
    FileSys& operator=(const FileSys&) = delete;
    virtual ~FileSys() = default;

    // A constant naming the kind of file system.
    virtual int GetKind() const = 0;

    // A new, empty file for writing; it is given the type and creator codes
    // when it is closed. Null when it cannot be made.
    virtual VexFilePtr CreateFile(const string& name, uint32_t creator, uint32_t type) = 0;
    // CreateFile only when nothing of that name exists yet: an existing file,
    // folder or symbolic link is never opened, followed or emptied. Null when
    // the file cannot be made, with the system's reason (errno) in *error
    // when that is given (EEXIST when the name is taken). The new file gets
    // exactly the permission bits given (0 to 0777), or with
    // kDefaultPermissions read and write for all that the umask allows.
    virtual VexFilePtr CreateNewFile(const string& name, uint32_t creator, uint32_t type, int* error,
                                     int permissions) = 0;
    static constexpr int kDefaultPermissions = -1;
    // Null when the file cannot be opened. No message is shown either way.
    // Only a regular file is opened, for reading as for writing: a named
    // pipe, a device or a folder is refused at once (a pipe would keep the
    // open waiting for a writer).
    virtual VexFilePtr OpenRead(const string& name) = 0;
    virtual VexFilePtr OpenReadWrite(const string& name) = 0;
    virtual bool FileExists(const string& name) = 0;
    virtual bool DirExists(const string& name) = 0;
    // Adds the files of a folder that match a name pattern ("folder/*.tif")
    // to `names`, hidden files left out: with kListRecursive from its
    // subfolders too, with kListFullPaths as full paths (else name and
    // extension only). Returns how many were found.
    virtual int ListDir(StringArray& names, const string& pathAndPattern, int flags) = 0;
    virtual bool RemoveFile(const string& name) = 0;
    // Replaces an existing file of the new name.
    virtual bool RenameFile(const string& oldName, const string& newName) = 0;
    virtual bool MakeDir(const string& name) = 0;

    // Copies `source` from its position to its end into a new file `name`,
    // `chunkSize` bytes at a time, through `buffer` (at least chunkSize
    // bytes) or a buffer of its own when that is null. `progress` receives
    // the bytes copied after every chunk; `control` receives the size to copy
    // at the start and stops the copy when its cancel flag is set. The
    // source's position is put back. True when everything was copied; a copy
    // that stopped leaves the partial file in place.
    virtual bool CopyFrom(VexFile& source, const string& name, int64_t chunkSize, void* buffer,
                          std::atomic<uint64_t>* progress, CopyControl* control);
    // CopyFrom of the named file; false when it cannot be opened.
    virtual bool CopyFile(const string& sourceName, const string& name, int64_t chunkSize, void* buffer,
                          std::atomic<uint64_t>* progress, CopyControl* control);

    // Appends the file's lines (VexFile::ReadLines flags) to `lines`;
    // returns how many, or -1 when the file cannot be opened.
    virtual int ReadLines(const string& name, StringArray& lines, int flags);
    // Writes the lines, each ended by `lineEnding` (VexFile::kEnd...), in one
    // write: into a new file, or with kLinesAppend at the end of an existing
    // one; with kLinesNoFinalEnding the last line gets no ending. True when
    // everything was written.
    virtual bool WriteLines(const string& name, const StringArray& lines, int flags, int lineEnding);

    // The times of a file, each record optional. False by default.
    virtual bool GetFileTimes(const string& name, FileTime* modified, FileTime* created, FileTime* accessed);
    virtual bool GetFileSize(const string& name, int64_t& size);

    // A log of the files opened for reading: each name once, ignoring ASCII
    // case. StartFileLog empties the file and starts logging into it;
    // SetFileLogName logs into a file as it is.
    virtual void StartFileLog(const string& name);
    virtual void SetFileLogName(const string& name);
    virtual void LogOpenedFile(const string& name);

protected:
    const string& LogFileName() const { return logFileName_; }

private:
    string logFileName_;
};

// The file system of the platform's files.
std::unique_ptr<FileSys> NewFileSys();

// Gives the file `from` in `fromFolder` the name `to` in `toFolder` (each
// folder a descriptor, or AT_FDCWD for a path) only when nothing has that
// name: a file, folder or link there is never replaced, however short a
// moment before it came. In one step, or on a file system that cannot do
// that, through a second name (made only where none is, too) of which the
// first then goes. A file system that has neither gets a plain rename just
// after the name was seen to be free: only what is made there in the
// moment between the two would be replaced. 0, or the system's reason
// (EEXIST: the name is taken). The calls can be replaced for tests
// (vex/platform/renamecalls.h).
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);

// A file size for people: "1023 bytes", "1.5 KB", "2 MB", with at most two
// decimals and the unit translated.
wxString FormatFileSize(uint64_t size);

}  // namespace vex
