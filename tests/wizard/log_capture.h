#pragma once
// Collects what the program sends to the toolkit's log while a test runs,
// instead of showing it in message boxes.
#include <utility>
#include <vector>

#include <wx/log.h>

namespace wizard_test {

class LogCapture : public wxLog {
public:
    LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<wxLogLevel, wxString>> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        records.emplace_back(level, message);
    }

private:
    wxLog* previous_;
};

}  // namespace wizard_test
