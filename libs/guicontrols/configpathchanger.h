#pragma once
// Points a configuration object at the folder of one key for as long as the
// object lives, and puts the previous folder back afterwards.
//
// A key that starts with "/" names its folder itself; any other key lives in
// the given group below the base path: the key "PreviewZoomWarning" of the
// group "HiddenDialogs" is the entry "PreviewZoomWarning" in "/HiddenDialogs/".
#include <wx/string.h>

class wxConfigBase;

// The path that groups of relative keys hang below; empty (the root) unless
// set. Process-wide, GUI thread only.
void SetBasePath(const wxString& path);
const wxString& GetBasePath();

class ConfigPathChanger {
public:
    // An empty key changes nothing.
    ConfigPathChanger(const wxString& key, const wxString& group, wxConfigBase& config);
    ~ConfigPathChanger();
    ConfigPathChanger(const ConfigPathChanger&) = delete;
    ConfigPathChanger& operator=(const ConfigPathChanger&) = delete;

    // The entry's name within the folder (the key's last part).
    const wxString& GetEntry() const { return entry_; }
    // The folder made current.
    const wxString& GetFolder() const { return folder_; }

private:
    bool done_ = true;  // false while a previous path waits to be put back
    wxString entry_;
    wxString folder_;
    wxString previousPath_;
    wxConfigBase& config_;
};
