#include "vex/filesys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "vex/memfile.h"
#include "vex/platform/renamecalls.h"

namespace vex {

namespace {

// Compares with the ASCII letters folded, as file names in the log are.
bool EqualIgnoringAsciiCase(const string& a, const string& b)
{
    const int length = a.Length();
    return length == b.Length() && MatchN(a.c_str(), b.c_str(), static_cast<size_t>(length), false);
}

// Whether a refused link says that the file system makes no hard links at
// all, rather than why this one cannot be made.
bool HasNoHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

bool FileSys::CopyFrom(VexFile& source, const string& name, int64_t chunkSize, void* buffer,
                       std::atomic<uint64_t>* progress, CopyControl* control)
{
    // A chunk of nothing would never finish.
    if (chunkSize <= 0)
        return false;
    VexFilePtr target = CreateFile(name, 0, 0);
    if (!target)
        return false;

    const int64_t start = source.Tell();
    const int64_t size = source.GetSize();
    int64_t remaining = std::max<int64_t>(size - start, 0);
    if (control) {
        if (control->cancel.load())
            return false;
        control->size.store(static_cast<uint64_t>(remaining));
    }
    if (remaining == 0)
        return true;

    std::unique_ptr<uint8_t[]> ownBuffer;
    if (!buffer) {
        ownBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(chunkSize)]);
        if (!ownBuffer)
            return false;
        buffer = ownBuffer.get();
    }

    uint64_t copied = 0;
    while (remaining > 0) {
        if (control && control->cancel.load())
            break;
        const int64_t n = std::min(remaining, chunkSize);
        if (source.Read(buffer, n) != n)
            break;
        if (target->Write(buffer, n) != n)
            break;
        remaining -= n;
        copied += static_cast<uint64_t>(n);
        if (progress)
            progress->store(copied);
    }

    source.Seek(start, VexFile::kFromStart);
    return remaining == 0;
}

bool FileSys::CopyFile(const string& sourceName, const string& name, int64_t chunkSize, void* buffer,
                       std::atomic<uint64_t>* progress, CopyControl* control)
{
    VexFilePtr source = OpenRead(sourceName);
    if (!source)
        return false;
    return CopyFrom(*source, name, chunkSize, buffer, progress, control);
}

int FileSys::ReadLines(const string& name, StringArray& lines, int flags)
{
    VexFilePtr file = OpenRead(name);
    if (!file)
        return -1;
    // The reader takes the file over when it is a new object.
    VexFile* reader = file->CreateBuffered(VexFile::kDefaultWindow);
    if (!reader)
        return -1;
    if (reader != file.get())
        file.release();
    VexFilePtr ownedReader(reader);
    return ownedReader->ReadLines(lines, -1, flags);
}

bool FileSys::WriteLines(const string& name, const StringArray& lines, int flags, int lineEnding)
{
    VexFilePtr file;
    if (flags & kLinesAppend) {
        file = OpenReadWrite(name);
        if (file && file->Seek(0, VexFile::kFromEnd) < 0)
            return false;
    } else {
        file = CreateFile(name, 0, 0);
    }
    if (!file)
        return false;

    VexFilePtr text(NewEmptyMemFile());
    if (!text)
        return false;
    text->WriteLines(lines, 0, lines.Count(), lineEnding, (flags & kLinesNoFinalEnding) == 0);
    const int64_t size = text->GetSize();
    if (size == 0)
        return true;
    const void* bytes = text->MapData();
    return bytes && file->Write(bytes, size) == size;
}

bool FileSys::GetFileTimes(const string&, FileTime*, FileTime*, FileTime*)
{
    return false;
}

bool FileSys::GetFileSize(const string& name, int64_t& size)
{
    VexFilePtr file = OpenRead(name);
    if (!file)
        return false;
    size = file->GetSize();
    return true;
}

void FileSys::StartFileLog(const string& name)
{
    if (VexFilePtr log = CreateFile(name, 0, 0))
        log.reset();
    logFileName_ = name;
}

void FileSys::SetFileLogName(const string& name)
{
    logFileName_ = name;
}

void FileSys::LogOpenedFile(const string& name)
{
    if (logFileName_.IsEmpty())
        return;
    VexFilePtr log = OpenReadWrite(logFileName_);
    if (!log)
        return;
    while (!log->IsEof()) {
        if (EqualIgnoringAsciiCase(log->ReadLine(), name))
            return;
    }
    log->Seek(0, VexFile::kFromEnd);
    log->WriteText(name.c_str(), VexFile::kEndCR);
}

int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    const platform::RenameCalls& calls = platform::CurrentRenameCalls();
    if (calls.renameNoReplace(fromFolder, from, toFolder, to) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system has no such rename (NFS, for one).
    if (calls.link(fromFolder, from, toFolder, to) == 0) {
        // The file has its new name now; a first name left behind would only
        // be a second name of the same file.
        ::unlinkat(fromFolder, from, 0);
        return 0;
    }
    if (!HasNoHardLinks(errno))
        return errno;
    // Nor hard links (a folder shared with a virtual machine, some FUSE and
    // network mounts): the name is seen to be free just before a rename
    // that would replace. A file made there in the moment between the two
    // would be replaced; that is the most such a file system allows, and a
    // writable folder must not refuse every new file.
    struct stat status {};
    if (::fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

}  // namespace vex
