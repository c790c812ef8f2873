#pragma once
// A file read through another one until the reading is stopped: from then on
// every read answers nothing, as at the end of a file. A decode that the user
// cancels thus ends at its codec's next read, also in the middle of a long
// step that asks for no rows (an interlaced PNG is decoded whole when it is
// opened).
#include <atomic>
#include <cstdint>

#include "vex/vexfile.h"

class StoppableFile final : public vex::VexFile {
public:
    // The file stays the caller's and must outlive this one.
    explicit StoppableFile(vex::VexFile& file);

    // From any thread; takes effect at the next read.
    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }

    std::int64_t Read(void* destination, std::int64_t count) override;
    // Reading only.
    std::int64_t Write(const void* source, std::int64_t count) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    int GetError() const override;
    // A mapping is the underlying file's, shared with its other users.
    void* MapData() override;
    void UnmapData() override;
    vex::string GetName() override;
    vex::FileStamp GetStamp() override;

private:
    ~StoppableFile() override;

    vex::VexFile& file_;
    std::atomic<bool> stopped_{false};
};
