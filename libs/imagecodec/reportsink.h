#pragma once
// Where codecs state why an operation failed.
//
// A failing codec operation reports one short message ("Unknown header",
// "The end of the file is missing.", ...) at level ReportLevelError and answers false. The sink
// only remembers the last message; callers that want to show something read it
// with GetLastReportMessage or show a message of their own. Hooks let a host
// route messages elsewhere; nothing installs one by default.
//
// The last message is kept per thread, so a decode on one thread can never
// overwrite the message another thread is about to show.
#include <string>

inline constexpr int ReportLevelError = -2;
inline constexpr int ReportLevelWarning = 1;

// The report of a file that ends before its picture does (cut short while it
// was copied, or while it was being read).
inline constexpr const char* ReportEndOfFileMissing = "The end of the file is missing.";
// The report of a file that is all there but whose contents contradict
// themselves.
inline constexpr const char* ReportFileDamaged = "The file is damaged";

using ReportHook = void (*)(const char* message);
// Asked after a short write; answering true makes the writer try the rest again.
using WriteRetryHook = bool (*)(const char* message);

// Records the message (a null message changes nothing) and calls the matching
// hook for errors and warnings. Answers level != ReportLevelError, so a codec
// can end a failing operation with `return ReportMessage(ReportLevelError, ...)`.
bool ReportMessage(int level, const char* message);
void ReportError(const char* message);
void ReportWarning(const char* message);

// The last message reported on this thread ("" when none).
std::string GetLastReportMessage();
void ClearLastReportMessage();

void SetReportHooks(ReportHook errorHook, ReportHook warningHook, WriteRetryHook writeRetryHook);
WriteRetryHook GetWriteRetryHook();
// Switches the error and warning hooks on or off (not the write-retry hook);
// answers the previous setting.
bool SetReportHooksEnabled(bool enabled);
