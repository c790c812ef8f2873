/*
 * Handles any menu command bound to it: it stores the check state under ViewToolbar and then
 * applies the matching toolbar style to the application.
 */
#include "wizard/app/viewtoolbarmenu.h"

#include <memory>

#include <wx/fileconf.h>

#include "vex/settings.h"
#include "wizard/app/rnimageapp.h"

namespace {

constexpr const wchar_t* kViewToolbarKey = L"ViewToolbar";

}  // namespace

ViewToolBarMenu::ViewToolBarMenu(rnImageApp& app, wxConfigBase* config) : m_app(app), m_config(config)
{
    Bind(wxEVT_MENU, &ViewToolBarMenu::OnViewToolbar, this);
}

void ViewToolBarMenu::OnViewToolbar(wxCommandEvent& event)
{
    const bool shown = event.IsChecked();
    const long setting = shown ? kShownSetting : 0;
    if (m_config) {
        m_config->Write(kViewToolbarKey, setting);
    } else if (std::unique_ptr<wxFileConfig> product = vex::CreateProductConfig()) {
        product->Write(kViewToolbarKey, setting);
        product->Flush();
    }
    m_app.SetToolbarStyle(shown ? kShownStyle : 0);
}
