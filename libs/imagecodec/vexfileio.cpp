/*
 * Adapts a borrowed VexFile to Exiv2's BasicIo interface by forwarding reads, writes, seeks and
 * mappings to it. The constructor saves the file's position and rewinds it. The destructor
 * releases every mapping still counted in mapUses_ and then restores that position. Without a
 * file, the reads, writes, seeks and maps answer 0, EOF, 1, -1 or throw, and error() reports 1.
 */
#include "imagecodec/vexfileio.h"

#include <algorithm>

#include <exiv2/error.hpp>

#include "vex/vexfile.h"

VexFileIo::VexFileIo(vex::VexFile* file) : file_(file), savedPosition_(file ? file->Tell() : 0)
{
    if (file_)
        file_->Seek(0, vex::VexFile::kFromStart);
}

VexFileIo::~VexFileIo()
{
    if (!file_)
        return;
    // Each successful mmap adds one to mapUses_ and each munmap removes one, so this loop releases
    // exactly the mappings Exiv2 left open.
    for (; mapUses_ > 0; --mapUses_)
        file_->Unmap();
    file_->Seek(savedPosition_, vex::VexFile::kFromStart);
}

long VexFileIo::write(const Exiv2::byte* data, long wcount)
{
    if (!file_ || wcount <= 0)
        return 0;
    return static_cast<long>(file_->Write(data, wcount));
}

long VexFileIo::write(Exiv2::BasicIo&)
{
    return 0;
}

int VexFileIo::putb(Exiv2::byte data)
{
    if (file_ && file_->WriteByte(data) == 1)
        return data;
    return EOF;
}

Exiv2::DataBuf VexFileIo::read(long rcount)
{
    // The count often comes straight out of a length field in the file:
    // allocate no more than the file can still deliver.
    long available = 0;
    if (file_ && rcount > 0) {
        const int64_t remaining = file_->GetSize() - file_->Tell();
        // Example: with 100 bytes left and an rcount of 4096, the buffer gets 100 bytes. A
        // position past the end gives a negative remainder, which is clamped to 0.
        available = static_cast<long>(std::clamp<int64_t>(remaining, 0, rcount));
    }
    Exiv2::DataBuf buffer(available);
    // The size is cut to what was really read, which can be less than what was allocated.
    if (available > 0)
        buffer.size_ = read(buffer.pData_, available);
    return buffer;
}

long VexFileIo::read(Exiv2::byte* buf, long rcount)
{
    if (!file_ || rcount <= 0)
        return 0;
    return static_cast<long>(file_->Read(buf, rcount));
}

int VexFileIo::getb()
{
    Exiv2::byte value = 0;
    if (file_ && file_->Read(&value, 1) == 1)
        return value;
    return EOF;
}

void VexFileIo::transfer(Exiv2::BasicIo&) {}

int VexFileIo::seek(long offset, Position pos)
{
    if (!file_)
        return 1;
    int origin = vex::VexFile::kFromStart;
    if (pos == cur)
        origin = vex::VexFile::kFromPosition;
    else if (pos == end)
        origin = vex::VexFile::kFromEnd;
    const int64_t reached = file_->Seek(offset, origin);
    // Only a seek from the start has a target known here, so only that kind can be checked against
    // the position Seek reports.
    return (origin == vex::VexFile::kFromStart && reached != offset) ? 1 : 0;
}

Exiv2::byte* VexFileIo::mmap(bool)
{
    void* data = file_ ? file_->Map() : nullptr;
    // The interface promises a usable pointer or an error; callers do not
    // test for null.
    if (data == nullptr)
        throw Exiv2::Error(Exiv2::kerCallFailed, path(), "map", "the file cannot be mapped");
    ++mapUses_;
    return static_cast<Exiv2::byte*>(data);
}

int VexFileIo::munmap()
{
    // An unmatched munmap answers 0 without calling Unmap, so the file is never unmapped more
    // often than it was mapped.
    if (!file_ || mapUses_ == 0)
        return 0;
    --mapUses_;
    return file_->Unmap();
}

long VexFileIo::tell() const
{
    return file_ ? static_cast<long>(file_->Tell()) : -1;
}

size_t VexFileIo::size() const
{
    if (!file_)
        return static_cast<size_t>(-1);
    const int64_t size = file_->GetSize();
    return size < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(size);
}

bool VexFileIo::eof() const
{
    return !file_ || file_->IsEof();
}

std::string VexFileIo::path() const
{
    return file_ ? std::string(file_->Name().c_str()) : std::string();
}
