/*
 * Keeps the registered identity in a file-level pointer and falls back to a function-local default
 * object while none is set.
 */
#include "vex/appidentity.h"

#include <wx/app.h>

namespace vex {

namespace {
const AppIdentity* g_identity = nullptr;
}  // namespace

wxString AppIdentity::GetProductName() const
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app ? app->GetAppName() : wxString();
}

void SetAppIdentity(const AppIdentity* identity)
{
    g_identity = identity;
}

const AppIdentity& GetAppIdentity()
{
    static const AppIdentity defaults;
    return g_identity ? *g_identity : defaults;
}

}  // namespace vex
