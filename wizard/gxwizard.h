#pragma once
// The resize wizard.
class gxWizardApp;

// Builds the resize wizard, runs it modally until the user finishes or
// cancels, and destroys it. When it returns no timer and no worker thread of
// the wizard is left.
void RunWizard(gxWizardApp& app);
