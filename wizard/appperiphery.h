#pragma once
// The About box and the update check are written in files of their own.
// Until they exist, the buttons that would open them are shown disabled.

bool HasAboutBox();
bool HasUpdateCheck();
