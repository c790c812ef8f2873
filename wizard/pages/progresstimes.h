#pragma once
// The times the progress dialog of a resize run shows: how long the job has
// run and how long it will still take, in whole seconds, both from the job's
// own clock, which stops while the job is held (by the abort question).
#include <optional>

#include <wx/string.h>

// "H:MM:SS", the way the toolkit's progress dialogs write times.
wxString FormatDuration(long seconds);

// Whole seconds that elapsedMs of running make (a clock shows a second once
// it has passed).
long ElapsedSeconds(long elapsedMs);

// The seconds a job still needs that has done `done` (0..1) of its work in
// elapsedMs, at the pace it has kept so far. Rounded up: a job that is not
// done never shows 0:00:00. Nothing while there is no progress or no time to
// judge the pace by.
std::optional<long> EstimateRemainingSeconds(long elapsedMs, double done);
