// Entry points of the About box and the update check. Their windows and the
// network query are not part of the program yet: the entries do nothing and
// the buttons that reach them stay disabled.
#include "wizard/appperiphery.h"

#include "wizard/dmapp.h"

bool HasAboutBox()
{
    return false;
}

bool HasUpdateCheck()
{
    return false;
}

void dmApp::ShowAboutBox(wxWindow* /*parent*/) {}

void dmApp::StartUpdateCheck() {}
