/*
 * Passes every call through to the wrapped file, except two. Read answers 0 once Stop has been
 * called, and Write always answers 0. Seeking, size, mapping and names still reach the underlying
 * file after a stop.
 */
#include "common/source/stoppablefile.h"

StoppableFile::StoppableFile(vex::VexFile& file) : vex::VexFile(kModeRead), file_(file) {}

StoppableFile::~StoppableFile() = default;

std::int64_t StoppableFile::Read(void* destination, std::int64_t count)
{
    // This is checked only at the start of each read, so a read already under way finishes
    // normally.
    if (stopped_)
        return 0;
    return file_.Read(destination, count);
}

std::int64_t StoppableFile::Write(const void* /*source*/, std::int64_t /*count*/)
{
    return 0;
}

std::int64_t StoppableFile::Tell()
{
    return file_.Tell();
}

std::int64_t StoppableFile::GetSize()
{
    return file_.GetSize();
}

std::int64_t StoppableFile::Seek(std::int64_t offset, int origin)
{
    return file_.Seek(offset, origin);
}

int StoppableFile::GetError() const
{
    return file_.GetError();
}

void* StoppableFile::MapData()
{
    return file_.Map();
}

void StoppableFile::UnmapData()
{
    file_.Unmap();
}

vex::string StoppableFile::GetName()
{
    return file_.GetName();
}

vex::FileStamp StoppableFile::GetStamp()
{
    return file_.GetStamp();
}
