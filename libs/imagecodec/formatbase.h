#pragma once
// What decoders and encoders share: the attached file, the state, and how a
// codec reports a failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imagecodec/reportsink.h"

namespace vex {
class VexFile;
}

// Life of a decoder or encoder. A failed one goes back to FormatStateNew, so
// "new" and "failed" share a value.
enum FormatState : int32_t {
    FormatStateFileAttached = 1,
    FormatStateOpen = 2,
    FormatStateClosed = 3,
    FormatStateNew = 4,
    FormatStateFailed = 4,
};

class FormatBase {
public:
    FormatBase() = default;
    virtual ~FormatBase();
    FormatBase(const FormatBase&) = delete;
    FormatBase& operator=(const FormatBase&) = delete;

    // Frees what the codec holds, and for encoders finishes the file. Runs at
    // most once per Close. An encoder answers false when it could not finish
    // the file; decoders' answers are ignored.
    virtual bool OnClose() { return true; }

    int32_t GetState() const { return state_; }
    vex::VexFile* GetFile() const { return file_; }

    // Whether failures reach the report sink; answers the previous setting.
    bool SetReportErrors(bool report);
    // Passes the message to the sink when reporting is on. Answers false for
    // ReportLevelError either way, so a codec can write
    // `return Report(ReportLevelError, "Unknown header");`.
    bool Report(int level, const char* message);
    // Report at the error level: always false.
    bool Fail(const char* message) { return Report(ReportLevelError, message); }

    // Closes (and thereby destroys) the attached file and forgets it. Answers
    // whether everything written reached the device and the file closed
    // cleanly; true when no file was attached.
    bool ReleaseFile();

    // Why this codec failed, for the caller's message: the last message it
    // reported at the error level ("" when none), and the system's code
    // (errno) of the first failed operation on its file (0 when none).
    const std::string& GetFailureMessage() const { return failureMessage_; }
    int GetSystemError() const;

    // Writes all bytes, asking the write-retry hook (if any) after a short
    // write. False when not everything could be written.
    bool WriteAll(const void* buffer, size_t count);

    // Reads exactly `count` bytes at the file's position; false on a short read.
    bool ReadExact(void* buffer, size_t count);
    // Bytes from the file's position to its end (0 when unknown).
    uint64_t BytesLeft() const;
    bool SeekTo(uint64_t position);
    bool SeekBy(int64_t offset);
    uint64_t Tell() const;

protected:
    int32_t state_ = FormatStateNew;
    vex::VexFile* file_ = nullptr;
    bool reportErrors_ = true;
    std::string failureMessage_;
    int systemError_ = 0;  // kept from a file already released
};
