/*
 * Finds the marker file relative to the program's module and reads the distribution code from its
 * last byte. Only names in the fixed edition list reach the disk. Every failure gives 'B'.
 * DistributionCodeCache keeps the first answer.
 */
#include "wizard/app/distributioncode.h"

#include <array>

#include <wx/file.h>
#include <wx/log.h>

#include "vex/platform/specialfolders.h"

namespace {

// The names of the product's editions, which may be handed out as OEM copies.
const std::array<const wchar_t*, 3> kEditionNames = {L"Grandix 3", L"Grandix 3 Pro", L"Grandix 3 Studio"};

bool IsEditionName(const wxString& name)
{
    for (const wchar_t* edition : kEditionNames) {
        if (name == edition)
            return true;
    }
    return false;
}

}  // namespace

wxFileName GetOemFilePathFor(const wxFileName& modulePath)
{
    // DirName keeps the module's folder as a directory, so RemoveLastDir steps up one level: a
    // module at /a/b/prog gives /a/Resources/Oem.
    wxFileName folder = wxFileName::DirName(modulePath.GetPath());
    if (folder.GetDirCount() > 0)
        folder.RemoveLastDir();
    folder.AppendDir(L"Resources");
    return wxFileName(folder.GetPath(), L"Oem");
}

wxFileName GetBundleFolder()
{
    return wxFileName::DirName(GetOemFilePathFor(vex::platform::GetModulePath()).GetPath());
}

char ReadDistributionCode(const wxString& appName, const wxString& oemPath)
{
    if (!IsEditionName(appName) || !wxFileExists(oemPath))
        return 'B';
    wxLogNull quiet;  // a marker that cannot be read is simply no marker
    wxFile file;
    if (!file.Open(oemPath, wxFile::read))
        return 'B';
    const wxFileOffset size = file.Length();
    // The seek must land exactly on the last byte; an empty file stops here.
    if (size <= 0 || file.Seek(size - 1) != size - 1)
        return 'B';
    char last = 'B';
    if (file.Read(&last, 1) != 1)
        return 'B';
    return last == 'D' ? 'D' : 'B';
}

char DistributionCodeCache::Get(const wxString& appName, const wxString& oemPath)
{
    if (!read_) {
        // Set before reading, so later calls answer the first code even when given another name or
        // path.
        read_ = true;
        code_ = ReadDistributionCode(appName, oemPath);
    }
    return code_;
}
