/*
 * Runs the update check between query and settings: CheckForUpdate builds the service address from
 * its base and the query and parses whatever FetchHttpPage returns, and PerformUpdateCheck then
 * stores the check time and a changed upgrade note. A process-wide atomic flag carries one
 * quiet-check request to whichever caller takes it next.
 */
#include "wizard/web/updatecheck.h"

#include <atomic>

#include "vex/settings.h"
#include "wizard/web/httpfetch.h"
#include "wizard/web/urlquery.h"
#include "wizard/web/webaddresses.h"

namespace {

std::atomic<bool> g_quietCheckRequested{false};

}  // namespace

void RequestQuietUpdateCheck()
{
    g_quietCheckRequested = true;
}

bool TakeQuietUpdateCheckRequest()
{
    return g_quietCheckRequested.exchange(false);
}

void CheckForUpdate(UpdateInfo& info, const UpdateQueryContext& context, bool quiet)
{
    // Reset first, so a quiet check, an unreachable server or an answer that is not 200 all leave
    // kUpdateNoAnswer.
    info.result = kUpdateNoAnswer;
    if (quiet)
        return;
    const wxString address = UpdateServiceAddress() + L"check.php?" + BuildUpdateQuery(info, context);
    if (const auto answer = FetchHttpPage(address, kMaxUpdateAnswerBytes))
        ParseUpdateAnswer(*answer, info);
}

void PerformUpdateCheck(UpdateInfo& info, const UpdateQueryContext& context, bool quiet)
{
    CheckForUpdate(info, context, quiet);
    // A short answer means the service is not working; the next check should
    // not wait for the reminder period.
    if (quiet || info.result != kUpdateShortAnswer)
        vex::WriteLastCheckForUpdate();
    const wxString upgrade = info.GetUpgrade().Left(kMaxStoredUpgradeLength);
    if (!upgrade.empty() && upgrade != vex::ReadUpgradeInfo())
        vex::WriteUpgradeInfo(upgrade);
}

wxString ChooseDownloadPage(const UpdateInfo& info)
{
    const wxString page = info.GetPage();
    return IsWebAddress(page) ? page : DownloadsPageAddress();
}
