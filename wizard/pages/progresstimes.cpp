#include "wizard/pages/progresstimes.h"

#include <cmath>

wxString FormatDuration(long seconds)
{
    if (seconds < 0)
        seconds = 0;
    return wxString::Format(L"%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

long ElapsedSeconds(long elapsedMs)
{
    return elapsedMs > 0 ? elapsedMs / 1000 : 0;
}

std::optional<long> EstimateRemainingSeconds(long elapsedMs, double done)
{
    if (!(done > 0.0) || elapsedMs <= 0)
        return std::nullopt;
    if (done >= 1.0)
        return 0;
    // In milliseconds, so that the first seconds of a job count in full: in
    // whole seconds a job at 55 % after 0.9 s would seem to need none.
    const double remainingMs = double(elapsedMs) * (1.0 - done) / done;
    return long(std::ceil(remainingMs / 1000.0));
}
