#pragma once
// The handler of a "show the toolbar" menu command: the command's check mark
// decides whether the application's windows show their toolbar, and the
// choice is remembered as "ViewToolbar" in the product's settings (-3 shown,
// 0 hidden). The wizard has no toolbar and installs none; a document window
// of the framework with a View menu would push one onto its handler chain.
#include <wx/event.h>

class rnImageApp;
class wxConfigBase;

class ViewToolBarMenu : public wxEvtHandler {
public:
    // Stored in "ViewToolbar" while the toolbar is shown.
    static constexpr long kShownSetting = -3;
    // The toolbar style of a shown toolbar (pictures with texts).
    static constexpr long kShownStyle = 0x40;

    // config null: the product's own settings file, opened for each write.
    explicit ViewToolBarMenu(rnImageApp& app, wxConfigBase* config = nullptr);

    // Any menu command that reaches this handler.
    void OnViewToolbar(wxCommandEvent& event);

private:
    rnImageApp& m_app;
    wxConfigBase* m_config;  // not owned
};
