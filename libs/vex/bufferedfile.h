#pragma once
// BufferedFile: a reader over another VexFile that keeps a 128 KiB window
// of its bytes and places the window after the direction in which the
// caller reads, so that small reads forward or backward cost one copy.
// Writes go straight through. The reader owns the file below it.
#include <cstdint>

#include "vex/vexfile.h"

namespace vex {

class BufferedFile : public VexFile {
public:
    static constexpr std::uint32_t kWindowSize = 0x20000;

    // Takes file over: destroying the reader closes it.
    BufferedFile(VexFile* file, int mode);

    VexFile* CreateBuffered(int windowSize) override
    {
        (void)windowSize;
        return this;
    }
    std::int64_t Read(void* destination, std::int64_t count) override;
    std::int64_t Write(const void* source, std::int64_t count) override;
    std::int64_t Tell() override { return position_; }
    std::int64_t GetSize() override { return size_; }
    // Clamped to 0 .. size; touches neither the window nor the file below.
    std::int64_t Seek(std::int64_t offset, int origin) override;
    bool Destroy() override;
    // The file below does the work and knows what went wrong.
    bool FinishWriting() override { return file_->FinishWriting(); }
    int GetError() const override { return file_->GetError(); }
    FileStamp GetStamp() override { return file_->GetStamp(); }
    void* MapData() override;
    void UnmapData() override;

    // The window, for tests and diagnostics.
    std::int64_t WindowStart() const { return windowStart_; }
    std::uint32_t WindowLength() const { return windowLength_; }
    float Direction() const { return direction_; }

protected:
    ~BufferedFile() override;

private:
    bool InWindow(std::int64_t position) const
    {
        return position >= windowStart_ && position < windowStart_ + windowLength_;
    }
    std::int64_t ReadRange(std::uint8_t* destination, std::int64_t count, bool mayUseWindowTail);
    std::int64_t CopyFromWindow(std::uint8_t* destination, std::int64_t count);
    std::int64_t ReadDirect(std::uint8_t* destination, std::int64_t count);
    bool SeekFileTo(std::int64_t position);
    bool EnsureBuffer();
    bool PlaceWindow(std::int64_t position);
    void FreeBuffer();

    VexFile* file_;
    std::int64_t filePosition_;
    std::int64_t size_;
    std::uint8_t* buffer_ = nullptr;
    std::int64_t windowStart_ = 0;
    std::uint32_t windowLength_ = 0;
    std::uint32_t capacity_ = 0;
    float direction_ = 0.0f;
    std::int64_t position_ = 0;
};

}  // namespace vex
