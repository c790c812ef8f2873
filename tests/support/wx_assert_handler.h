#pragma once
// Debian's wxWidgets keeps wxASSERT active. In tests a failed assertion must
// fail the test, not open a dialog or abort the process.
void InstallTestAssertHandler();
