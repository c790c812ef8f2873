/*
 * Buffers a file's bytes so that callers can take them one at a time. Next, Read and Skip consume
 * the buffer and call Refill only when it is used up.
 */
#include "imagecodec/chunkreader.h"

#include <algorithm>
#include <cstring>

#include "vex/vexfile.h"

ChunkReader::ChunkReader(vex::VexFile* file, size_t chunkSize)
    : file_(file), buffer_(chunkSize == 0 ? 1 : chunkSize)
{}

bool ChunkReader::Refill()
{
    if (file_ == nullptr)
        return false;
    const int64_t n = file_->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    pos_ = 0;
    // A failed or empty read leaves the buffer empty, and every caller treats that as the end of
    // the file.
    end_ = n > 0 ? static_cast<size_t>(n) : 0;
    return end_ > 0;
}

bool ChunkReader::Read(uint8_t* destination, size_t count)
{
    while (count > 0) {
        if (pos_ == end_ && !Refill())
            return false;
        const size_t n = std::min(count, end_ - pos_);
        std::memcpy(destination, buffer_.data() + pos_, n);
        pos_ += n;
        destination += n;
        count -= n;
    }
    return true;
}

bool ChunkReader::Skip(size_t count)
{
    while (count > 0) {
        if (pos_ == end_ && !Refill())
            return false;
        const size_t n = std::min(count, end_ - pos_);
        pos_ += n;
        count -= n;
    }
    return true;
}
