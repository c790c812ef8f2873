#include "common/resizebase/resizesavebase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include <wx/filename.h>
#include <wx/log.h>

#include "common/document/existingoutputtext.h"
#include "common/document/filterdoc.h"
#include "vex/filesystemname.h"

namespace {

std::filesystem::path ToPath(const wxString& name)
{
    return vex::FileSystemPath(name);
}

// The file system frees an older file's blocks when its last name and its
// last descriptor go. Replaced by the rename, a file of tens of megabytes
// would keep the job waiting that long (milliseconds per ten megabytes) for
// nothing it needs; a descriptor held over the rename moves that work to
// whoever closes it last, here a thread of its own.
class OlderFile {
public:
    // Opens `path` when it is a plain file whose only name that is, without
    // following a link or waiting on a device or pipe; else holds nothing.
    explicit OlderFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
        struct stat status {};
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1))
            Close();
    }
    ~OlderFile() { Close(); }
    OlderFile(const OlderFile&) = delete;
    OlderFile& operator=(const OlderFile&) = delete;

    // Lets a thread of its own close the file, and with it free its blocks.
    void ReleaseBeside()
    {
        if (m_fd < 0)
            return;
        try {
            std::thread([fd = m_fd] { ::close(fd); }).detach();
            m_fd = -1;
        } catch (const std::system_error&) {
            Close();  // no thread to spare: freed here after all
        }
    }

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

}  // namespace

bool ResizeSaveBase::Prepare()
{
    if (m_doc == nullptr)
        return true;
    m_askedOutput = m_doc->GetOutputPath();
    m_nameNumber = 0;
    // A folder cannot be replaced by the file: say so now rather than after
    // the whole image was made.
    std::error_code notThere;
    if (m_doc->IsFileOutput() && std::filesystem::is_directory(ToPath(GetOutputPath()), notThere)) {
        LogOutputError("Unable to create the file '%s'.", EISDIR);
        return false;
    }
    if (!m_doc->OutputExists())
        return true;
    switch (m_doc->GetExistsPolicy()) {
    case kExistsFail:
        LogOutputExists();
        return false;
    case kExistsAppendNumber:
        for (int k = 1; k <= kMaxNameNumber; ++k) {
            UseNumberedName(k);
            if (!m_doc->OutputExists())
                return true;
        }
        UseNumberedName(0);
        LogOutputExists();
        return false;
    default:
        return true;  // overwritten when the new file is complete
    }
}

void ResizeSaveBase::UseNumberedName(int n)
{
    wxFileName candidate = m_askedOutput;
    if (n > 0)
        candidate.SetName(m_askedOutput.GetName() + wxString::Format(L"%d", n));
    m_doc->SetOutputPath(candidate);
    m_nameNumber = n;
}

void ResizeSaveBase::LogOutputExists() const
{
    wxLogError(L"%s", wxString::Format(OutputExistsText(), GetOutputPath()));
}

void ResizeSaveBase::Finish()
{
    // Nothing to commit or clean up unless this run made its ".part" file
    // (a job that failed earlier has no file, and one of that name is not ours).
    if (m_doc == nullptr || !m_doc->IsFileOutput() || !m_part.IsCreated())
        return;
    if (Commit()) {
        const int error = CommitPart();
        if (error == 0)
            return;
        RevokeCommit();
        if (error == EEXIST)
            LogOutputExists();
        else
            LogOutputError("Unable to write the file '%s'.", error);
    }
    // A file that never became the output is of no use to anyone; it goes
    // from the folder it was made in, also when that was moved meanwhile.
    m_part.Remove();
}

int ResizeSaveBase::CommitPart()
{
    m_part.TakeFinalPermissions();
    const int policy = m_doc->GetExistsPolicy();
    if (policy != kExistsFail && policy != kExistsAppendNumber) {
        // rename() replaces the older file in one step: at every moment the
        // output name holds either the older file or the complete new one.
        OlderFile older(ToPath(GetOutputPath()));
        const int error = m_part.Commit(GetOutputPath(), true);
        if (error == 0)
            older.ReleaseBeside();
        return error;
    }
    // Whatever took the name while the job ran (another program's file, a
    // folder) stays; the numbered names go on to the next free one.
    int error = m_part.Commit(GetOutputPath(), false);
    while (error == EEXIST && policy == kExistsAppendNumber && m_nameNumber < kMaxNameNumber) {
        UseNumberedName(m_nameNumber + 1);
        error = m_part.Commit(GetOutputPath(), false);
    }
    if (error != EEXIST)
        return error;
    if (policy == kExistsAppendNumber)
        UseNumberedName(0);
    std::error_code notThere;
    // A folder is in the way for a reason of its own.
    return std::filesystem::is_directory(ToPath(GetOutputPath()), notThere) ? EISDIR : EEXIST;
}
