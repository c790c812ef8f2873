#pragma once
// The progress dialog of a decode. A decode on the GUI thread can take a
// while for a large file; once it has run for a whole second a cancellable
// "Progress" dialog appears and is updated at most once a second. Decodes on
// worker threads, and processes without a GUI, show nothing and are never
// cancelled here.
#include <functional>

#include <wx/string.h>

class wxProgressDialog;

// Seconds from any fixed point, never going backwards.
using LoadProgressClock = std::function<double()>;

// Starts timing a decode; any dialog left from before is closed.
void BeginLoadProgress(const wxString& message, bool cancellable);
// Called once per decoded row with the fraction done. False when the user
// cancelled in the dialog.
bool ShowLoadProgress(float fraction);
// Ends the decode's progress and closes its dialog.
void EndLoadProgress();

// For tests: replaces the clock (an empty function restores the monotonic
// system clock), and the dialog being shown (null when none).
void SetLoadProgressClock(LoadProgressClock clock);
wxProgressDialog* GetLoadProgressDialog();
