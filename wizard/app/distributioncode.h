#pragma once
// The distribution code that the update check and the website links send:
// 'B' for the ordinary product, 'D' for a copy handed out by a partner
// (an OEM distribution). Such copies carry a marker file "Oem" in the
// program's resources folder whose last byte is 'D'.
#include <wx/filename.h>
#include <wx/string.h>

// The folder "Resources" beside the folder that holds the program.
wxFileName GetBundleFolder();

// The marker file of a program at `modulePath`: "Oem" in its resources folder.
wxFileName GetOemFilePathFor(const wxFileName& modulePath);

// Reads the code from the marker file of the named application. Only the
// product's editions look at the file; any other name, a missing or empty
// file, or a last byte other than 'D' gives 'B'.
char ReadDistributionCode(const wxString& appName, const wxString& oemPath);

// The code read at most once: the first Get reads the file, later calls
// answer the stored code. The process keeps one of these.
class DistributionCodeCache {
public:
    char Get(const wxString& appName, const wxString& oemPath);

private:
    bool read_ = false;
    char code_ = 'B';
};
