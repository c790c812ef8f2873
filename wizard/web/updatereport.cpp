#include "wizard/web/updatecheck.h"

#include <wx/busyinfo.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "vex/settings.h"
#include "vex/translate.h"
#include "wizard/app/appversion.h"
#include "wizard/app/dmapp.h"
#include "wizard/app/messageboxes.h"
#include "wizard/app/platformstring.h"
#include "wizard/web/browserlauncher.h"
#include "wizard/web/updatedialog.h"

namespace {

using vex::TranslateWx;

// What the query says about the system the running application is on.
UpdateQueryContext RunningSystemContext()
{
    UpdateQueryContext context;
    context.platform = GetPlatformString();
    context.language = vex::ReadLanguage(L"EN_US");
    if (const dmApp* app = GetRunningApp())
        context.distributionCode = GetDistributionCode(*app);
    return context;
}

// Whether the user wants to see the download page.
bool AskToOpenDownloadPage(const UpdateInfo& info, wxWindow* parent)
{
    const wxString question =
        TranslateWx("An update has been found.\n\nDo you want to go to the download page?");
    if (info.GetInfo().empty())
        return AskYesNo(question, parent, wxString());
    dmUpdateDialog dialog(question, info.GetInfo());
    return dialog.ShowModal() == wxID_YES;
}

}  // namespace

void ReportUpdateResult(const UpdateInfo& info, wxWindow* parent)
{
    switch (info.result) {
    case kUpdateAvailable:
        if (AskToOpenDownloadPage(info, parent))
            OpenInBrowser(ChooseDownloadPage(info));
        return;
    case kUpdateNotNewer:
        wxLogMessage(L"%s", TranslateWx("There are no updates."));
        return;
    default:
        wxLogError(L"%s", TranslateWx("Unable to connect to the server."));
        return;
    }
}

void RunUpdateCheck(const wxString& product, const wxString& version, const wxString& build,
                    const wxString& oem)
{
    const bool quiet = TakeQuietUpdateCheckRequest();
    UpdateInfo info(product, version, build, oem);
    if (quiet) {
        PerformUpdateCheck(info, RunningSystemContext(), true);
        return;
    }
    const dmApp* app = GetRunningApp();
    wxWindow* parent = app ? app->GetMainWindow() : nullptr;
    // Disabling a window takes the keyboard focus from it for good; the
    // focus goes back where it was, or the keyboard would reach nothing.
    const wxWeakRef<wxWindow> focus = wxWindow::FindFocus();
    {
        // The toolkit keeps dispatching events while the request waits: no
        // window may take clicks meanwhile. The disabler comes first so that
        // the busy window itself stays enabled.
        wxWindowDisabler disableAll;
        wxBusyInfo busy(TranslateWx("Checking for updates..."), parent);
        PerformUpdateCheck(info, RunningSystemContext(), false);
    }
    if (focus)
        focus->SetFocus();
    ReportUpdateResult(info, parent);
}

void dmApp::StartUpdateCheck()
{
    // The version asked about is the program's own, whatever GetVersion of a
    // subclass says.
    RunUpdateCheck(GetAppName(), wxString::FromUTF8(kGrandixVersion), wxString(), wxString());
}
