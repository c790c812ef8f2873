/*
 * Implements the application base: construction installs hooks through which the image library and
 * the controls raise and lower the busy level, and FilterEvent drops command events while that
 * level is positive. A custom event runs a function on the GUI thread and stores its result in a
 * file-wide flag that GetRunFuncResult reads. The free functions find the running application by a
 * dynamic cast, so they do nothing under a plain toolkit application.
 */
#include "wizard/app/dmapp.h"

#include <wx/sysopt.h>

#include "common/trellis/threadwarmup.h"
#include "guicontrols/appbusyhook.h"
#include "vex/drawwindow.h"
#include "vex/pixelformat.h"
#include "vex/platform/specialfolders.h"
#include "vex/settings.h"
#include "wizard/app/distributioncode.h"
#include "wizard/app/messageboxes.h"

wxDEFINE_EVENT(dmEVT_RUN_FUNC, dmRunFuncEvent);

namespace {
using dmRunFuncEventFunction = void (wxEvtHandler::*)(dmRunFuncEvent&);
}  // namespace

namespace {
bool g_runFuncResult = false;
}  // namespace

dmRunFuncEvent::dmRunFuncEvent(Function function, void* argument)
    : wxCommandEvent(dmEVT_RUN_FUNC), function_(function), argument_(argument)
{}

// clang-format off
wxBEGIN_EVENT_TABLE(dmApp, wxApp)
    wx__DECLARE_EVT1(dmEVT_RUN_FUNC, wxID_ANY, wxEVENT_HANDLER_CAST(dmRunFuncEventFunction, dmApp::OnRunFunc))
wxEND_EVENT_TABLE()
    // clang-format on

    dmApp::dmApp()
{
    // Little CMS must never end the process over a broken profile.
    vex::IgnoreLcmsErrors();
    InstallLibraryHooks();
}

dmApp::~dmApp()
{
    // Clears both hooks so neither library keeps calling into the destroyed application.
    RemoveLibraryHooks();
}

bool dmApp::OnInit()
{
    // Option 0 stops the toolkit on Windows from remapping the colours of bitmaps.
    wxSystemOptions::SetOption(L"msw.remap", 0);
    // Logged errors are shown in the program's own message boxes.
    delete wxLog::SetActiveTarget(new MessageBoxLog);
    // The previews and the job find the resampling's threads ready.
    trellis::StartTaskThreads();
    // The command line is not parsed: "--noversion" and any file names
    // handed over by the system are accepted and change nothing.
    return InitApplication();
}

int dmApp::FilterEvent(wxEvent& event)
{
    // Block-all swallows everything; while busy only command events are dropped, so paint, size
    // and timer events still pass.
    if (blockAllLevel_ > 0 || (busyLevel_ > 0 && event.IsCommandEvent()))
        return Event_Ignore;
    return Event_Skip;
}

wxFileName dmApp::GetOemFilePath() const
{
    return GetOemFilePathFor(vex::platform::GetModulePath());
}

wxString dmApp::GetVendorAndProductName() const
{
    return GetVendorName() + L" " + GetProductName();
}

bool dmApp::OnBusyChange(bool begin)
{
    // Only one raise can be pending: begin, begin, end, end raises the level twice and lowers it
    // once, leaving it at 1, because the second end finds nothing pending.
    if (begin) {
        ++busyLevel_;
        busyPending_ = true;
    } else if (busyPending_) {
        --busyLevel_;
        busyPending_ = false;
    }
    return true;
}

bool dmApp::GetRunFuncResult()
{
    return g_runFuncResult;
}

void dmApp::OnRunFunc(dmRunFuncEvent& event)
{
    try {
        // A null function gives false without a call; any exception is caught here so it never
        // leaves the event handler.
        g_runFuncResult = event.GetFunction() && event.GetFunction()(event.GetArgument());
    } catch (...) {
        g_runFuncResult = false;
    }
}

void dmApp::InstallLibraryHooks()
{
    // The lambda captures this, which is why the destructor must clear the hook again.
    app_busy::SetBusyLevelHook([this](int delta) { AddBusyLevel(delta); });
    // This hook captures nothing and looks the application up on each call, doing nothing when
    // none of ours runs.
    vex::SetBusyHook([](bool begin) {
        if (dmApp* app = GetRunningApp())
            app->OnBusyChange(begin);
    });
}

void dmApp::RemoveLibraryHooks()
{
    app_busy::SetBusyLevelHook({});
    vex::SetBusyHook(nullptr);
}

dmApp* GetRunningApp()
{
    // Null when the toolkit's application is not a dmApp, or when none exists.
    return dynamic_cast<dmApp*>(wxApp::GetInstance());
}

wxString GetApplicationName()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app ? app->GetAppName() : wxString();
}

void ShowAboutBox(wxWindow* parent)
{
    if (dmApp* app = GetRunningApp())
        app->ShowAboutBox(parent);
}

void StartUpdateCheck()
{
    if (dmApp* app = GetRunningApp())
        app->StartUpdateCheck();
}

char GetDistributionCode(const dmApp& app)
{
    // Function-local static: the first call decides the code for the whole process, whatever
    // application later calls pass.
    static DistributionCodeCache cache;
    return cache.Get(app.GetAppName(), app.GetOemFilePath().GetFullPath());
}

bool IsOemDistribution(const dmApp& app)
{
    return GetDistributionCode(app) == 'D';
}
