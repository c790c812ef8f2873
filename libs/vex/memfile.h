#pragma once
// MemFile: a growable file held wholly in memory.
//
// Made over a caller's buffer it reads and writes that buffer in place while
// the data fits; once it must grow it moves the data to a block of its own
// and leaves the caller's buffer untouched from then on.
#include <cstdint>

#include "vex/vexfile.h"

namespace vex {

class MemFile : public VexFile {
public:
    // Over a caller's buffer of size bytes, which the caller keeps.
    MemFile(void* buffer, std::int64_t size, int mode);

    VexFile* CreateBuffered(int windowSize) override;
    std::int64_t Read(void* destination, std::int64_t count) override;
    // Returns the bytes actually written: fewer than asked only when memory ran out.
    std::int64_t Write(const void* source, std::int64_t count) override;
    std::int64_t Tell() override { return position_; }
    std::int64_t GetSize() override { return size_; }
    bool Truncate() override;
    // The result is clamped to 0 .. size.
    std::int64_t Seek(std::int64_t offset, int origin) override;
    bool Destroy() override;
    void* MapData() override { return buffer_; }
    void UnmapData() override {}
    string GetName() override { return string(); }

    // Grows or shrinks the data; growth past the capacity moves it to a
    // block of its own (4096 bytes doubled). False when memory ran out or
    // the size is out of range (unchanged).
    bool SetSize(std::int64_t size);

    std::uint8_t* Data() const { return buffer_; }
    std::uint64_t Capacity() const { return capacity_; }
    bool OwnsBuffer() const { return ownsBuffer_; }

    // Sizes stay below 2 GiB.
    static constexpr std::int64_t kMaxSize = 0x7fffffff;

protected:
    ~MemFile() override;

private:
    std::uint8_t* buffer_;
    std::uint64_t capacity_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    bool ownsBuffer_ = false;
};

// A file over a caller's buffer, open for reading and writing; the caller keeps the buffer.
MemFile* NewMemFile(void* buffer, std::int64_t size);
// An empty file open for writing. Null when memory ran out.
MemFile* NewEmptyMemFile();

}  // namespace vex
