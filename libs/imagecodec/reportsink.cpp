/*
 * Keeps the last reported message per thread and forwards errors and warnings to optional hooks
 * held in atomics, so hooks can be swapped or disabled from another thread.
 */
#include "imagecodec/reportsink.h"

#include <atomic>

namespace {

thread_local std::string lastMessage;

std::atomic<ReportHook> errorHook{nullptr};
std::atomic<ReportHook> warningHook{nullptr};
std::atomic<WriteRetryHook> writeRetryHook{nullptr};
std::atomic<bool> hooksEnabled{true};

}  // namespace

bool ReportMessage(int level, const char* message)
{
    // True for every level except error, so a warning or any other level reports success.
    const bool answer = level != ReportLevelError;
    // A null message leaves the last message untouched and calls no hook.
    if (message == nullptr)
        return answer;
    lastMessage = message;
    if (hooksEnabled.load()) {
        // A level other than error or warning is recorded but reaches no hook.
        ReportHook hook = nullptr;
        if (level == ReportLevelError)
            hook = errorHook.load();
        else if (level == ReportLevelWarning)
            hook = warningHook.load();
        if (hook != nullptr)
            hook(message);
    }
    return answer;
}

void ReportError(const char* message)
{
    ReportMessage(ReportLevelError, message);
}

void ReportWarning(const char* message)
{
    ReportMessage(ReportLevelWarning, message);
}

std::string GetLastReportMessage()
{
    return lastMessage;
}

void ClearLastReportMessage()
{
    lastMessage.clear();
}

void SetReportHooks(ReportHook onError, ReportHook onWarning, WriteRetryHook onWriteRetry)
{
    errorHook = onError;
    warningHook = onWarning;
    writeRetryHook = onWriteRetry;
}

WriteRetryHook GetWriteRetryHook()
{
    return writeRetryHook.load();
}

bool SetReportHooksEnabled(bool enabled)
{
    return hooksEnabled.exchange(enabled);
}
