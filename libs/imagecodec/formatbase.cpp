/*
 * Gives every codec the same file helpers and error reporting. Error messages are recorded even
 * when reporting is muted. Releasing the file keeps its system error code for later questions. The
 * read, write and seek helpers answer false or 0 when no file is attached. Sizes outside the file
 * layer's signed 64-bit range are refused.
 */
#include "imagecodec/formatbase.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "vex/vexfile.h"

namespace {

// Closes a file and tells whether it closed cleanly, for file classes whose
// Close reports that; others count as clean.
template <class File> bool CloseFile(File* file)
{
    if constexpr (std::is_same_v<decltype(file->Close()), bool>) {
        return file->Close();
    } else {
        file->Close();
        return true;
    }
}

}  // namespace

FormatBase::~FormatBase() = default;

bool FormatBase::SetReportErrors(bool report)
{
    const bool previous = reportErrors_;
    reportErrors_ = report;
    return previous;
}

bool FormatBase::Report(int level, const char* message)
{
    // The message is kept even while reports are muted, so GetFailureMessage still explains a
    // failure met during Test.
    if (level == ReportLevelError && message != nullptr)
        failureMessage_ = message;
    if (reportErrors_)
        return ReportMessage(level, message);
    // When muted, errors still answer false so that `return Fail(...)` works; any other level
    // answers true.
    return level != ReportLevelError;
}

bool FormatBase::ReleaseFile()
{
    if (file_ == nullptr)
        return true;
    vex::VexFile* file = file_;
    file_ = nullptr;
    // Synced and closed before it goes, so that the reason of a failure can
    // still be asked.
    const bool finished = file->FinishWriting();
    // Only the first code is kept: one saved from an earlier file is not overwritten.
    if (systemError_ == 0)
        systemError_ = file->GetError();
    // CloseFile is evaluated first, so the file is closed even when FinishWriting failed, and both
    // results count.
    return CloseFile(file) && finished;
}

int FormatBase::GetSystemError() const
{
    if (systemError_ != 0)
        return systemError_;
    return file_ != nullptr ? file_->GetError() : 0;
}

bool FormatBase::WriteAll(const void* buffer, size_t count)
{
    if (file_ == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t written = 0;
    while (written < count) {
        // For example, 5,000,000,000 bytes go out as two chunks of 2147483647 bytes and one of
        // 705032706 bytes.
        const size_t chunk = std::min<size_t>(count - written, std::numeric_limits<int32_t>::max());
        const int64_t n = file_->Write(bytes + written, static_cast<int64_t>(chunk));
        // A partial write still advances, so a retry resumes after the bytes already written
        // instead of repeating them.
        if (n > 0)
            written += static_cast<size_t>(n);
        if (n == static_cast<int64_t>(chunk))
            continue;
        // A short write: the host may free some space and let us try again.
        const WriteRetryHook retry = GetWriteRetryHook();
        // The loop keeps retrying for as long as the hook answers true.
        if (retry == nullptr || !retry("File write error (disk full?)"))
            return false;
    }
    return true;
}

bool FormatBase::ReadExact(void* buffer, size_t count)
{
    if (file_ == nullptr)
        return false;
    if (count == 0)
        return true;
    // Counts beyond the signed 64-bit range are refused before the cast could make them negative.
    if (count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    return file_->Read(buffer, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
}

uint64_t FormatBase::BytesLeft() const
{
    if (file_ == nullptr)
        return 0;
    const int64_t position = file_->Tell();
    const int64_t size = file_->GetSize();
    // A failed Tell or a position at or past the end gives 0.
    return (position >= 0 && size > position) ? static_cast<uint64_t>(size - position) : 0;
}

bool FormatBase::SeekTo(uint64_t position)
{
    if (file_ == nullptr || position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    return file_->SeekExact(static_cast<int64_t>(position), vex::VexFile::kFromStart);
}

bool FormatBase::SeekBy(int64_t offset)
{
    return file_ != nullptr && file_->SeekExact(offset, vex::VexFile::kFromPosition);
}

uint64_t FormatBase::Tell() const
{
    if (file_ == nullptr)
        return 0;
    const int64_t position = file_->Tell();
    return position > 0 ? static_cast<uint64_t>(position) : 0;
}
