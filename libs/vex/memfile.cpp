/*
 * Keeps a file's bytes in one memory block with a read/write position. Read and Write copy at the
 * position and advance it. Write grows the data through SetSize, and Seek clamps through
 * ClampedSeekTarget. The block is a caller's buffer until SetSize needs more than its capacity.
 * From then on it is a MemAlloc block that the object owns, and the destructor frees it.
 */
#include "vex/memfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vex/memory.h"

namespace vex {

namespace {
constexpr std::uint64_t kFirstBlock = 4096;
}  // namespace

// Capacity and size stay 0 unless both a buffer and a positive size are given, so a null buffer is
// never read or written.
MemFile::MemFile(void* buffer, std::int64_t size, int mode)
    : VexFile(mode), buffer_(static_cast<std::uint8_t*>(buffer)),
      capacity_(buffer && size > 0 ? static_cast<std::uint64_t>(size) : 0),
      size_(buffer && size > 0 ? size : 0)
{}

MemFile::~MemFile()
{
    if (ownsBuffer_)
        MemFree(buffer_);
}

MemFile* NewMemFile(void* buffer, std::int64_t size)
{
    return new (std::nothrow) MemFile(buffer, size, VexFile::kModeReadWrite);
}

MemFile* NewEmptyMemFile()
{
    return new (std::nothrow) MemFile(nullptr, 0, VexFile::kModeWrite);
}

VexFile* MemFile::CreateBuffered(int windowSize)
{
    (void)windowSize;  // already in memory: nothing to buffer
    return this;
}

std::int64_t MemFile::Read(void* destination, std::int64_t count)
{
    // A position at or past the end, or a count of 0 or less, makes n 0 or negative, and nothing
    // is copied.
    const std::int64_t n = std::min(count, size_ - position_);
    if (n <= 0)
        return 0;
    std::memcpy(destination, buffer_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t MemFile::Write(const void* source, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // This is computed so position plus count cannot overflow. For example, position 0x7ffffff0
    // and count 0x20 give kMaxSize + 1, which SetSize rejects, so the fallback below fills the
    // capacity instead.
    const std::int64_t end = count > kMaxSize - position_ ? kMaxSize + 1 : position_ + count;
    if (end > size_ && !SetSize(end)) {
        // Out of memory: fill what the block already holds and report that much.
        SetSize(std::max(size_, static_cast<std::int64_t>(std::min<std::uint64_t>(capacity_, kMaxSize))));
    }
    const std::int64_t n = std::min(count, size_ - position_);
    if (n <= 0)
        return 0;
    std::memcpy(buffer_ + position_, source, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

bool MemFile::SetSize(std::int64_t size)
{
    if (size < 0 || size > kMaxSize)
        return false;
    if (static_cast<std::uint64_t>(size) > capacity_) {
        std::uint64_t newCapacity = kFirstBlock;
        // For example, size 10000 doubles 4096 to 8192 to 16384.
        while (newCapacity < static_cast<std::uint64_t>(size))
            newCapacity *= 2;
        auto* block = static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(newCapacity)));
        if (!block)
            return false;
        if (buffer_ && size_ > 0)
            std::memcpy(block, buffer_, static_cast<std::size_t>(size_));
        // A caller's buffer stays with the caller, untouched from now on.
        if (ownsBuffer_)
            MemFree(buffer_);
        buffer_ = block;
        capacity_ = newCapacity;
        ownsBuffer_ = true;
    }
    size_ = size;
    // Shrinking leaves the position at most at the new end.
    position_ = std::min(position_, size_);
    return true;
}

bool MemFile::Truncate()
{
    // Drops the bytes after the position and keeps the capacity.
    size_ = position_;
    return true;
}

std::int64_t MemFile::Seek(std::int64_t offset, int origin)
{
    position_ = ClampedSeekTarget(position_, size_, offset, origin);
    return position_;
}

bool MemFile::Destroy()
{
    // The destructor is protected, so this is the way to delete the object. The pointer must not
    // be used afterwards.
    delete this;
    return true;
}

}  // namespace vex
