#include "vex/wxvexfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include <wx/log.h>

#include "vex/platform/filecodes.h"

namespace vex {

namespace {

wxString ToWx(const string& name)
{
    return wxString::FromUTF8(name.c_str());
}

bool IsRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode);
}

// Opens an existing regular file; -1 for anything else. The name is looked
// at first, so that no device is ever opened; the open itself does not wait
// (a pipe put in the file's place meanwhile would otherwise keep it waiting
// for a writer) and what it opened is looked at again.
int OpenRegularFile(const wxString& path, bool forWriting)
{
    const wxCharBuffer name = path.fn_str();
    struct stat status {};
    if (::stat(name, &status) != 0 || !IsRegularFile(status))
        return -1;
    const int fd = ::open(name, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !IsRegularFile(status)) {
        ::close(fd);
        return -1;
    }
    // Reading a regular file never waits; the flag only kept the open from it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

wxVexFile::wxVexFile(const string& name, int mode) : VexFile(mode), name_(name) {}

wxVexFile::~wxVexFile()
{
    UnmapData();
}

wxVexFile* wxVexFile::Open(const string& name, int mode, uint32_t creator, uint32_t type)
{
    if (name.IsEmpty())
        return nullptr;
    const wxString path = ToWx(name);
    if (path.empty())  // not valid UTF-8
        return nullptr;

    auto* file = new wxVexFile(name, mode);
    {
        // A failed open is reported by the caller in its own words.
        wxLogNull silence;
        switch (mode) {
        case kModeWrite:
            file->setTypeOnClose_ = true;
            file->type_ = type;
            file->creator_ = creator;
            file->file_.Create(path, true, wxS_DEFAULT);
            break;
        case kModeRead:
        case kModeReadWrite:
            if (const int fd = OpenRegularFile(path, mode == kModeReadWrite); fd >= 0)
                file->file_.Attach(fd);
            break;
        default:
            break;
        }
    }
    if (!file->file_.IsOpened()) {
        // Nothing was created, so there is nothing to give codes to.
        file->setTypeOnClose_ = false;
        file->Destroy();
        return nullptr;
    }
    return file;
}

wxVexFile* wxVexFile::CreateNew(const string& name, uint32_t creator, uint32_t type, int* error,
                                int permissions)
{
    if (error)
        *error = 0;
    const wxString path = ToWx(name);
    if (name.IsEmpty() || path.empty()) {
        if (error)
            *error = ENOENT;
        return nullptr;
    }
    const int fd = CreateNewDescriptor(AT_FDCWD, static_cast<const char*>(path.fn_str()), permissions);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    return Adopt(name, fd, creator, type);
}

int wxVexFile::CreateNewDescriptor(int folder, const char* name, int permissions)
{
    // O_EXCL fails on anything already there, a symbolic link included, so
    // nobody can make us write through a name planted in advance.
    const bool ownPermissions = permissions >= 0;
    const mode_t mode = ownPermissions ? static_cast<mode_t>(permissions & 0777) : 0666;
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // The umask took its share at the open; these bits were asked for
    // exactly. A file system without permissions keeps what it has.
    if (fd >= 0 && ownPermissions) {
        const int saved = errno;
        ::fchmod(fd, mode);
        errno = saved;
    }
    return fd;
}

wxVexFile* wxVexFile::Adopt(const string& name, int fd, uint32_t creator, uint32_t type)
{
    auto* file = new wxVexFile(name, kModeWrite);
    file->file_.Attach(fd);
    file->setTypeOnClose_ = true;
    file->type_ = type;
    file->creator_ = creator;
    return file;
}

void wxVexFile::NoteError(int code)
{
    if (error_ == 0)
        error_ = code != 0 ? code : EIO;
}

int64_t wxVexFile::Read(void* destination, int64_t count)
{
    if (count <= 0)
        return 0;
    // Failures show in the count; the caller words the message.
    wxLogNull silence;
    const ssize_t read = file_.Read(destination, static_cast<size_t>(count));
    if (read == wxInvalidOffset || read < 0) {
        NoteError(file_.GetLastError());
        return 0;
    }
    return static_cast<int64_t>(read);
}

int64_t wxVexFile::Write(const void* source, int64_t count)
{
    if (count <= 0)
        return 0;
    wxLogNull silence;
    // The system may take part of a write (the disk fills up in the middle);
    // go on until all is written or a write fails, so that the reason of a
    // short count is known.
    const auto* bytes = static_cast<const char*>(source);
    int64_t written = 0;
    while (written < count) {
        const size_t n = file_.Write(bytes + written, static_cast<size_t>(count - written));
        if (n == 0) {
            NoteError(file_.GetLastError());
            break;
        }
        written += static_cast<int64_t>(n);
    }
    NoteWritten(written);
    return written;
}

void wxVexFile::NoteWritten(int64_t written)
{
    if (!backgroundSync_) {
        const int fd = file_.fd();
        backgroundSync_ = std::make_unique<BackgroundSync>([fd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
    }
    backgroundSync_->Written(written);
}

int64_t wxVexFile::Tell()
{
    wxLogNull silence;
    return file_.Tell();
}

int64_t wxVexFile::Seek(int64_t offset, int origin)
{
    wxLogNull silence;
    int64_t base = 0;
    if (origin == kFromPosition)
        base = file_.Tell();
    else if (origin == kFromEnd)
        base = file_.Length();
    if (base < 0)
        return file_.Tell();
    // The toolkit treats a negative absolute offset as a programming error;
    // for a file it is only a seek that cannot be done.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset))
        return file_.Tell();
    return file_.Seek(base + offset, wxFromStart);
}

int wxVexFile::GetError() const
{
    if (error_ == 0 && mapping_ && mapping_->WasCut())
        return EIO;
    return error_;
}

void* wxVexFile::MapData()
{
    if (mapping_)
        return mapping_->Data();
    wxLogNull silence;
    const wxFileOffset length = file_.Length();
    if (length <= 0 || static_cast<uint64_t>(length) > std::numeric_limits<size_t>::max())
        return nullptr;
    auto mapping = std::make_unique<platform::GuardedMapping>(file_.fd(), static_cast<size_t>(length));
    if (!mapping->IsValid())
        return nullptr;
    mapping_ = std::move(mapping);
    return mapping_->Data();
}

void wxVexFile::UnmapData()
{
    if (!mapping_)
        return;
    // Whoever reads the error later still learns that the file was cut.
    if (mapping_->WasCut())
        NoteError(EIO);
    mapping_.reset();
}

bool wxVexFile::CloseHandle()
{
    if (!file_.IsOpened())
        return error_ == 0;
    bool ok = true;
    // The background flushes end before the handle does. One that failed
    // may have taken the error the sync below would report.
    if (backgroundSync_) {
        if (const int error = backgroundSync_->Finish(); error != 0) {
            NoteError(error);
            ok = false;
        }
        backgroundSync_.reset();
    }
    if (mode_ != kModeRead && ::fsync(file_.fd()) != 0) {
        NoteError(errno);
        ok = false;
    }
    wxLogNull silence;
    if (!file_.Close()) {
        NoteError(file_.GetLastError());
        ok = false;
    }
    return ok;
}

bool wxVexFile::FinishWriting()
{
    UnmapData();
    return CloseHandle();
}

bool wxVexFile::Destroy()
{
    UnmapData();
    const bool closed = CloseHandle();
    if (setTypeOnClose_)
        platform::SetFileTypeAndCreator(ToWx(name_), type_, creator_);
    delete this;
    return closed;
}

}  // namespace vex
