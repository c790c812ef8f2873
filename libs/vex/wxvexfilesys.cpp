// The file system of the platform's files, through the toolkit's file functions.
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "vex/filesys.h"
#include "vex/wxvexfile.h"

namespace vex {

namespace {

wxString ToWx(const string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// Null records are skipped, so a caller can ask for only some of the times. The fields are in
// local time, and month keeps the toolkit's zero-based count: January gives 0 and December gives
// 11.
void FillFileTime(const wxDateTime& time, FileTime* record)
{
    if (!record)
        return;
    const wxDateTime::Tm local = time.GetTm(wxDateTime::Local);
    record->day = local.mday;
    record->month = static_cast<int>(local.mon);
    record->year = local.year;
    record->hour = local.hour;
    record->minute = local.min;
    record->second = local.sec;
    record->millisecond = local.msec;
}

class wxVexFileSys : public FileSys {
public:
    static constexpr int kKind = 3;

    int GetKind() const override { return kKind; }

    VexFilePtr CreateFile(const string& name, uint32_t creator, uint32_t type) override
    {
        // kModeWrite creates the file, or empties one that already exists under the name.
        // CreateNewFile instead refuses any existing name. The type and creator codes are applied
        // when the file is closed.
        return VexFilePtr(wxVexFile::Open(name, VexFile::kModeWrite, creator, type));
    }

    VexFilePtr CreateNewFile(const string& name, uint32_t creator, uint32_t type, int* error,
                             int permissions) override
    {
        return VexFilePtr(wxVexFile::CreateNew(name, creator, type, error, permissions));
    }

    VexFilePtr OpenRead(const string& name) override
    {
        VexFilePtr file(wxVexFile::Open(name, VexFile::kModeRead, 0, 0));
        // The log lists what was asked for, found or not.
        LogOpenedFile(name);
        return file;
    }

    VexFilePtr OpenReadWrite(const string& name) override
    {
        return VexFilePtr(wxVexFile::Open(name, VexFile::kModeReadWrite, 0, 0));
    }

    bool FileExists(const string& name) override { return wxFile::Exists(ToWx(name)); }

    bool DirExists(const string& name) override { return wxDirExists(ToWx(name)); }

    int ListDir(StringArray& names, const string& pathAndPattern, int flags) override
    {
        const wxFileName path(ToWx(pathAndPattern));
        const wxString folder = path.GetPath(wxPATH_GET_VOLUME);
        if (!wxDirExists(folder.empty() ? wxString(L".") : folder))
            return 0;
        wxArrayString found;
        {
            wxLogNull silence;  // an unreadable subfolder is simply skipped
            // wxDIR_FILES alone lists only the folder's own files. Adding wxDIR_DIRS makes
            // GetAllFiles descend into subfolders too.
            int dirFlags = wxDIR_FILES;
            if (flags & kListRecursive)
                dirFlags |= wxDIR_DIRS;
            wxDir::GetAllFiles(folder.empty() ? wxString(L".") : folder, &found, path.GetFullName(),
                               dirFlags);
        }
        for (const wxString& file : found) {
            // Without kListFullPaths only the file's name is kept. In a recursive listing, files
            // of the same name in different subfolders then show up as repeated entries.
            const wxString entry = (flags & kListFullPaths) ? file : wxFileName(file).GetFullName();
            names.Add(entry.utf8_str().data());
        }
        // The result counts the names found by this call.
        return static_cast<int>(found.size());
    }

    bool RemoveFile(const string& name) override
    {
        wxLogNull silence;
        return wxRemoveFile(ToWx(name));
    }

    bool RenameFile(const string& oldName, const string& newName) override
    {
        wxLogNull silence;
        // The last argument lets the rename replace a file that already has the new name.
        return wxRenameFile(ToWx(oldName), ToWx(newName), true);
    }

    bool MakeDir(const string& name) override
    {
        wxLogNull silence;
        // The 0777 is reduced by the umask.
        return wxMkdir(ToWx(name), 0777);
    }

    bool GetFileTimes(const string& name, FileTime* modified, FileTime* created, FileTime* accessed) override
    {
        // There is no birth time here: "created" is when the file's status
        // last changed.
        wxDateTime accessTime, modifyTime, changeTime;
        wxLogNull silence;
        // On failure the records are left untouched.
        if (!wxFileName(ToWx(name)).GetTimes(&accessTime, &modifyTime, &changeTime))
            return false;
        FillFileTime(modifyTime, modified);
        FillFileTime(changeTime, created);
        FillFileTime(accessTime, accessed);
        return true;
    }
};

}  // namespace

std::unique_ptr<FileSys> NewFileSys()
{
    // The caller owns the returned file system.
    return std::make_unique<wxVexFileSys>();
}

}  // namespace vex
