#include "common/resizebase/partfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "vex/filesys.h"
#include "vex/filesystemname.h"
#include "vex/siblingname.h"
#include "vex/wxvexfile.h"

namespace {

// The permission bits of the regular file at `path` (a link's target's), or
// -1 when there is none.
int PermissionsOfFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<int>(status.st_mode & 0777);
}

// The owner must be able to read the file back while it is written (its
// metadata is rewritten from it) and to write it, whatever the file it
// replaces allows; nobody else may do more than there.
constexpr int kOwnerReadWrite = 0600;

}  // namespace

vex::VexFilePtr PartFile::Create(const wxString& output, uint32_t creator, uint32_t fileType, int* error)
{
    Forget();
    path_.clear();
    const std::string outputPath = vex::FileSystemName(output);
    if (outputPath.empty()) {
        *error = EILSEQ;
        return nullptr;
    }
    finalPermissions_ = PermissionsOfFile(outputPath);
    const int permissions =
        finalPermissions_ >= 0 ? finalPermissions_ | kOwnerReadWrite : vex::FileSys::kDefaultPermissions;
    if (!folder_.OpenFolderOf(outputPath, error))
        return nullptr;
    // A file of the plain name may be a user's own, another download's, a
    // crashed run's or a link somebody planted: it is left alone, and a
    // numbered name beside it is taken instead.
    for (int n = 0; n <= kMaxPartNumber; ++n) {
        const std::string part =
            vex::SiblingName(outputPath, n == 0 ? std::string(".part") : "." + std::to_string(n) + ".part");
        const std::string name = vex::platform::FileNameOf(part);
        const int folder = folder_.Fd();
        const char* const made = name.c_str();
        const int fd = watch_.Create(folder, name, [folder, made, permissions] {
            return vex::wxVexFile::CreateNewDescriptor(folder, made, permissions);
        });
        if (fd >= 0) {
            name_ = name;
            path_ = wxString(part.c_str(), *wxConvFileName);
            return vex::VexFilePtr(vex::wxVexFile::Adopt(vex::string(part.c_str()), fd, creator, fileType));
        }
        *error = errno;
        if (*error != EEXIST)
            break;
    }
    folder_.Close();
    return nullptr;
}

void PartFile::TakeFinalPermissions()
{
    if (IsCreated() && finalPermissions_ >= 0)
        ::fchmodat(folder_.Fd(), name_.c_str(), static_cast<mode_t>(finalPermissions_), 0);
}

int PartFile::Commit(const wxString& output, bool replace)
{
    if (!IsCreated())
        return ENOENT;
    const std::string to = vex::FileSystemName(output);
    if (to.empty())
        return EILSEQ;
    // The file takes its name in the folder it was made in, never through
    // the path: a folder that another took the place of meanwhile (a link
    // to another folder, say) must not lead it there, to replace a file of
    // that folder. And the file must be where the user looks for it: a
    // folder moved meanwhile is not.
    if (const int moved = folder_.CheckStillFolderOf(to))
        return moved;
    const int folder = folder_.Fd();
    const std::string name = vex::platform::FileNameOf(to);
    int error = 0;
    if (replace)
        error = ::renameat(folder, name_.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
    else
        error = vex::RenameWithoutReplacing(folder, name_.c_str(), folder, name.c_str());
    if (error == 0)
        Forget();
    return error;
}

void PartFile::Remove()
{
    if (IsCreated())
        ::unlinkat(folder_.Fd(), name_.c_str(), 0);
    Forget();
}

void PartFile::Forget()
{
    watch_.Forget();
    folder_.Close();
    name_.clear();
}
