/*
 * Keeps a process-wide base path for relative keys and, in ConfigPathChanger, splits a key into
 * entry and folder, makes that folder current on the configuration and restores the earlier path
 * on destruction. For an empty key done_ stays true, so nothing is changed or restored.
 */
#include "guicontrols/configpathchanger.h"

#include <wx/config.h>

namespace {

wxString& BasePath()
{
    static wxString path;
    return path;
}

}  // namespace

void SetBasePath(const wxString& path)
{
    BasePath() = path;
}

const wxString& GetBasePath()
{
    return BasePath();
}

ConfigPathChanger::ConfigPathChanger(const wxString& key, const wxString& group, wxConfigBase& config)
    : config_(config)
{
    if (key.empty())
        return;
    const size_t lastSlash = key.rfind(L'/');
    entry_ = lastSlash == wxString::npos ? key : key.substr(lastSlash + 1);
    const wxString folderPart = lastSlash == wxString::npos ? wxString() : key.substr(0, lastSlash);

    if (key.StartsWith(L"/")) {
        // "/Name" lives in the root, whose folder part is empty.
        folder_ = folderPart.empty() ? wxString(L"/") : folderPart;
    } else {
        folder_ = GetBasePath();
        if (!folder_.EndsWith(L"/"))
            folder_ += L"/";
        // With an empty base, key "Sub/Name" in group "G" gives folder "/G/Sub" and entry "Name".
        folder_ << group << L"/" << folderPart;
    }

    // Saved before SetPath, so the destructor can put it back.
    previousPath_ = config_.GetPath();
    config_.SetPath(folder_);
    done_ = false;
}

ConfigPathChanger::~ConfigPathChanger()
{
    if (!done_)
        config_.SetPath(previousPath_);
}
