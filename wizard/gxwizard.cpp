#include "wizard/gxwizard.h"

#include "wizard/gxwizardapp.h"

void RunWizard(gxWizardApp& app)
{
    // The resize wizard's pages are not written yet. Without a window that
    // closes, the toolkit's main loop would not end on its own.
    app.CallAfter([&app] { app.ExitMainLoop(); });
}
