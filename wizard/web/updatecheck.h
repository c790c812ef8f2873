#pragma once
// wizard/web: website links and addresses, the browser launcher, the HTTP fetch, and the update check with its
// report, dialog and reminder panel.
//
// Asking the maker's update service whether a newer version exists.
//
// The check runs on the GUI thread and blocks it for the one HTTP request (at
// most kHttpTimeoutSeconds, whatever the server does), behind a busy window
// with every other window disabled. Nothing is downloaded: an update only
// offers to open its download page in the browser.
#include <wx/string.h>

#include "wizard/web/updateinfo.h"

class wxWindow;

// Builds the query, asks the service (unless quiet: then nothing is fetched
// and the result is "no answer") and reads its answer into `info`. Only an
// answer with the status 200 counts.
void CheckForUpdate(UpdateInfo& info, const UpdateQueryContext& context, bool quiet);

// CheckForUpdate, then remembers the check in the settings: the time of the
// check (not after a short answer of a check that was not quiet) and the
// service's upgrade note when it is new (cut to kMaxStoredUpgradeLength).
void PerformUpdateCheck(UpdateInfo& info, const UpdateQueryContext& context, bool quiet);
inline constexpr size_t kMaxStoredUpgradeLength = 1024;

// The page that Yes opens: the answer's page when it is an http or https
// address, else the maker's downloads page.
wxString ChooseDownloadPage(const UpdateInfo& info);

// Tells the user what the check found: no connection and no update through
// the toolkit's log; an update by a question (with the answer's notes behind a
// "Details" button when it has any) whose Yes opens the download page.
void ReportUpdateResult(const UpdateInfo& info, wxWindow* parent);

// The whole check for the running application: the system's facts, the busy
// window, PerformUpdateCheck and ReportUpdateResult. A quiet check (see
// RequestQuietUpdateCheck) shows no window, asks the service nothing and
// tells the user nothing: it only records the time of the check.
void RunUpdateCheck(const wxString& product, const wxString& version, const wxString& build,
                    const wxString& oem);

// Makes the next RunUpdateCheck of the process a quiet one. Nothing in the
// program asks for it; a reminder that checks on its own at start-up would.
void RequestQuietUpdateCheck();

// Whether a quiet check was asked for, and forgets the request: RunUpdateCheck
// takes it when it starts, so it holds for one check only.
bool TakeQuietUpdateCheckRequest();
