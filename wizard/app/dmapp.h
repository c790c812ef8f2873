#pragma once
// wizard/app: the application objects and start-up, identity, version and platform text, message boxes,
// access-key labels and the Save As dialog.
//
// The application base: what every application of ours has in common, and
// what the libraries below may ask of the running application.
//
// Everything the user does happens inside OnInit: the application's
// InitApplication runs its wizard modally and tears the registries down
// again before the toolkit's main loop starts; the loop then only deletes
// the closed wizard and ends.
#include <memory>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace vex {
class SettingsKeyTable;
}

// A command event that carries a function to call on the GUI thread with
// its argument. The application calls it; an exception counts as false.
class dmRunFuncEvent : public wxCommandEvent {
public:
    using Function = bool (*)(void* argument);

    explicit dmRunFuncEvent(Function function = nullptr, void* argument = nullptr);
    wxEvent* Clone() const override { return new dmRunFuncEvent(*this); }

    Function GetFunction() const { return function_; }
    void* GetArgument() const { return argument_; }

private:
    Function function_;
    void* argument_;
};
wxDECLARE_EVENT(dmEVT_RUN_FUNC, dmRunFuncEvent);

class dmApp : public wxApp {
public:
    dmApp();
    ~dmApp() override;

    // Never the toolkit's own start-up: it would parse the command line and
    // refuse arguments such as "--noversion". Answers InitApplication.
    bool OnInit() final;
    // Swallows every event while everything is blocked, and command events
    // (clicks, choices) while the application is busy.
    int FilterEvent(wxEvent& event) override;

    virtual bool InitApplication() = 0;
    virtual wxString GetProductName() const { return GetAppName(); }
    virtual wxWindow* GetMainWindow() const { return GetTopWindow(); }
    virtual int GetProductId() const = 0;
    virtual wxString GetVersion() const { return wxString(); }
    // The settings scope shared by a family of products; none by default.
    virtual wxString GetProductScopeName() const { return wxString(); }
    virtual wxFileName GetOemFilePath() const;

    // The vendor's name, a blank and the product's name.
    wxString GetVendorAndProductName() const;

    // The application's own table of settings keys; null unless a subclass
    // keeps one here. Nothing in Grandix does: its wizard keeps its own
    // (rnAppWizard::GetSettingsKeys).
    vex::SettingsKeyTable* GetSettingsKeys() const { return settingsKeys_.get(); }

    // The About box and the update check of the running application.
    void ShowAboutBox(wxWindow* parent);
    void StartUpdateCheck();

    // The busy hook of the image library: true raises the busy level, false
    // lowers it again when a raise is pending.
    bool OnBusyChange(bool begin);
    // Raised by the controls while they wait for a render thread to stop.
    void AddBusyLevel(int delta) { busyLevel_ += delta; }
    int GetBusyLevel() const { return busyLevel_; }
    int GetBlockAllLevel() const { return blockAllLevel_; }

    // The result of the last function run through a dmRunFuncEvent.
    static bool GetRunFuncResult();

protected:
    std::unique_ptr<vex::SettingsKeyTable> settingsKeys_;

    // Installs the application's hooks into the libraries below; OnExit of
    // the application removes them again with RemoveLibraryHooks.
    void InstallLibraryHooks();
    void RemoveLibraryHooks();

private:
    void OnRunFunc(dmRunFuncEvent& event);

    int blockAllLevel_ = 0;
    int busyLevel_ = 0;
    // Whether a raise by OnBusyChange(true) is still to be undone.
    bool busyPending_ = false;

    wxDECLARE_EVENT_TABLE();
};

// The running application when it is one of ours; null otherwise (tests
// run the classes under the toolkit's plain application).
dmApp* GetRunningApp();

// The toolkit's application name ("Grandix 3" while ours runs); empty
// without an application object.
wxString GetApplicationName();

// The About box and the update check for whatever application runs; they
// do nothing when none of ours does.
void ShowAboutBox(wxWindow* parent);
void StartUpdateCheck();

// 'D' for an OEM distribution, else 'B'; the marker file is read once per process.
char GetDistributionCode(const dmApp& app);
bool IsOemDistribution(const dmApp& app);
