// The program's entry: the toolkit creates the application and runs it.
#include "wizard/app/gxwizardapp.h"

wxIMPLEMENT_APP(gxWizardApp);
