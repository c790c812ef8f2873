#include "vex/bufferedfile.h"

#include <algorithm>
#include <cstring>

#include "vex/memory.h"

namespace vex {

namespace {

// Requests above this share of the window go straight to the file below.
constexpr std::int64_t DirectReadThreshold(std::uint32_t capacity)
{
    return std::int64_t{capacity} * 3 / 4;
}

// How far behind the read position a backward-reading window may start.
constexpr std::int64_t WindowReach(std::uint32_t capacity)
{
    return std::int64_t{capacity} * 8 / 10;
}

}  // namespace

BufferedFile::BufferedFile(VexFile* file, int mode)
    : VexFile(mode), file_(file), filePosition_(file->Tell()), size_(mode == kModeWrite ? 0 : file->GetSize())
{}

BufferedFile::~BufferedFile()
{
    FreeBuffer();
}

void BufferedFile::FreeBuffer()
{
    MemFree(buffer_);
    buffer_ = nullptr;
    windowStart_ = 0;
    windowLength_ = 0;
    capacity_ = 0;
}

bool BufferedFile::EnsureBuffer()
{
    if (buffer_)
        return true;
    buffer_ = static_cast<std::uint8_t*>(MemAlloc(kWindowSize));
    if (!buffer_)
        return false;
    capacity_ = kWindowSize;
    return true;
}

bool BufferedFile::SeekFileTo(std::int64_t position)
{
    if (filePosition_ != position)
        filePosition_ = file_->Seek(position, kFromStart);
    return filePosition_ == position;
}

std::int64_t BufferedFile::CopyFromWindow(std::uint8_t* destination, std::int64_t count)
{
    const std::int64_t n = std::min(count, windowStart_ + windowLength_ - position_);
    std::memcpy(destination, buffer_ + (position_ - windowStart_), static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t BufferedFile::ReadDirect(std::uint8_t* destination, std::int64_t count)
{
    if (!SeekFileTo(position_))
        return 0;
    const std::int64_t got = std::max<std::int64_t>(file_->Read(destination, count), 0);
    filePosition_ += got;
    position_ += got;
    return got;
}

bool BufferedFile::PlaceWindow(std::int64_t position)
{
    const float step = position < windowStart_ ? -1.0f : (position == windowStart_ ? 0.0f : 1.0f);
    direction_ = direction_ + (step - direction_) * 0.7f;

    // Reading forward puts the window at the position; reading backward puts
    // the position near the window's end so that the next read still hits it.
    const std::int64_t reach = WindowReach(capacity_);
    const auto back = std::clamp(static_cast<std::int64_t>(-direction_ * static_cast<float>(reach)),
                                 std::int64_t{0}, reach);
    std::int64_t start = position < back ? 0 : position - back;
    const std::int64_t length = std::min<std::int64_t>(capacity_, size_);
    if (start + length > size_)
        start = size_ - length;

    windowStart_ = start;
    windowLength_ = 0;
    if (length == 0)
        return true;
    if (!SeekFileTo(start))
        return false;
    const std::int64_t got = std::max<std::int64_t>(file_->Read(buffer_, length), 0);
    filePosition_ += got;
    windowLength_ = static_cast<std::uint32_t>(got);
    return got == length;
}

std::int64_t BufferedFile::Read(void* destination, std::int64_t count)
{
    const std::int64_t n = std::min(count, size_ - position_);
    if (n <= 0)
        return 0;
    return ReadRange(static_cast<std::uint8_t*>(destination), n, true);
}

// Serves count bytes (all before the size) at the position. Every pass of the
// loop either copies from the window, reads the file directly or places a new
// window; a file that delivers nothing ends the read with what was copied.
std::int64_t BufferedFile::ReadRange(std::uint8_t* destination, std::int64_t count, bool mayUseWindowTail)
{
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t rest = count - done;
        if (windowLength_ > 0 && InWindow(position_)) {
            done += CopyFromWindow(destination + done, rest);
            continue;
        }
        const std::int64_t windowEnd = windowStart_ + windowLength_;
        if (mayUseWindowTail && windowLength_ > 0 && position_ < windowStart_ &&
            position_ + rest > windowStart_ && position_ + rest <= windowEnd) {
            // The request ends inside the window: copy that tail now, before
            // reading the head moves the window elsewhere.
            const std::int64_t head = windowStart_ - position_;
            const std::int64_t tail = rest - head;
            std::memcpy(destination + done + head, buffer_, static_cast<std::size_t>(tail));
            const std::int64_t headGot = ReadRange(destination + done, head, false);
            if (headGot < head)
                return done + headGot;  // the tail would leave a gap: drop it
            position_ += tail;
            return done + head + tail;
        }
        if (rest > DirectReadThreshold(kWindowSize))
            return done + ReadDirect(destination + done, rest);
        if (!EnsureBuffer())
            return done;
        PlaceWindow(position_);
        if (windowLength_ == 0 || !InWindow(position_)) {
            // The file below gave fewer bytes than the window asked for and
            // none at the position: one direct read ends the request.
            return done + ReadDirect(destination + done, rest);
        }
    }
    return done;
}

std::int64_t BufferedFile::Write(const void* source, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // Keep the window true to the file: drop the part the write replaces.
    const std::int64_t windowEnd = windowStart_ + windowLength_;
    if (windowLength_ > 0 && position_ < windowEnd && position_ + count > windowStart_) {
        if (position_ > windowStart_)
            windowLength_ = static_cast<std::uint32_t>(position_ - windowStart_);
        else
            windowLength_ = 0;
    }
    if (!SeekFileTo(position_))
        return 0;
    const std::int64_t written = std::max<std::int64_t>(file_->Write(source, count), 0);
    filePosition_ += written;
    position_ += written;
    size_ = std::max(size_, filePosition_);
    return written;
}

std::int64_t BufferedFile::Seek(std::int64_t offset, int origin)
{
    position_ = ClampedSeekTarget(position_, size_, offset, origin);
    return position_;
}

void* BufferedFile::MapData()
{
    SeekFileTo(0);
    FreeBuffer();
    direction_ = 0.0f;
    position_ = 0;
    return file_->Map();
}

void BufferedFile::UnmapData()
{
    file_->Unmap();
}

bool BufferedFile::Destroy()
{
    FreeBuffer();
    const bool closed = file_->Close();
    file_ = nullptr;
    delete this;
    return closed;
}

}  // namespace vex
