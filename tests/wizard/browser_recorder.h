#pragma once
// Stands in for the user's browser while it lives: the addresses the program
// would open are recorded instead.
#include <vector>

#include <wx/string.h>

#include "wizard/web/browserlauncher.h"

namespace wizard_test {

class BrowserRecorder {
public:
    BrowserRecorder()
    {
        SetBrowserLauncher([this](const wxString& address) {
            opened.push_back(address);
            return true;
        });
    }
    ~BrowserRecorder() { SetBrowserLauncher({}); }
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    std::vector<wxString> opened;
};

}  // namespace wizard_test
