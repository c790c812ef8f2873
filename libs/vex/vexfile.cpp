/*
 * Implements the shared behaviour of VexFile on top of the subclass's Read, Write, Seek and Tell.
 * It covers writing text and lines with a chosen line ending, chunked reading of lines and
 * NUL-terminated strings, and size and end-of-file queries that seek and then restore the
 * position. A counted mapping is kept, which Close undoes before destroying the object. Most
 * overridable hooks here answer a neutral default: no stamp, no truncation, no error, no mapping
 * and no name.
 */
#include "vex/vexfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "vex/bufferedfile.h"

namespace vex {

namespace {

// Lines are read in chunks of this size and searched for their end.
constexpr std::int64_t kLineChunk = 512;

bool IsLineEnd(char c)
{
    return c == 0 || c == '\n' || c == '\r';
}

}  // namespace

VexFile::~VexFile() = default;

VexFile* VexFile::CreateBuffered(int windowSize)
{
    (void)windowSize;  // the reader's window is always BufferedFile::kWindowSize
    // The buffered reader gets this file and its mode; with nothrow, a failed allocation gives
    // null instead of throwing.
    return new (std::nothrow) BufferedFile(this, mode_);
}

std::int64_t VexFile::ClampedSeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset,
                                        int origin)
{
    std::int64_t base = 0;
    if (origin == kFromPosition)
        base = position;
    else if (origin == kFromEnd)
        base = size;
    std::int64_t target = 0;
    // On overflow the target is pinned to the side the offset points to. Then it is clamped, so
    // with size 100, kFromEnd and offset -150, the target -50 becomes 0.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? 0 : size;
    return std::clamp<std::int64_t>(target, 0, size);
}

FileStamp VexFile::GetStamp()
{
    return FileStamp();
}

std::int64_t VexFile::GetSize()
{
    const std::int64_t saved = Tell();
    const std::int64_t size = Seek(0, kFromEnd);
    // The position is put back, so asking for the size costs two seeks but moves nothing.
    Seek(saved, kFromStart);
    return size;
}

bool VexFile::Truncate()
{
    return false;
}

bool VexFile::Destroy()
{
    // Only valid for objects made with new; the caller must not touch the object afterwards.
    delete this;
    return true;
}

bool VexFile::FinishWriting()
{
    return true;
}

int VexFile::GetError() const
{
    return 0;
}

void* VexFile::MapData()
{
    return nullptr;
}

void VexFile::UnmapData() {}

string VexFile::GetName()
{
    return string();
}

std::int64_t VexFile::WriteText(const char* text, int lineEnding)
{
    // Indexed by the line-ending value. The kEndNul slot stays empty because strlen cannot count a
    // NUL, so that ending is written separately below.
    static constexpr const char* kEndings[] = {"", "", "\r", "\n", "\r\n"};
    std::int64_t written = 0;
    const std::size_t length = StrLen(text);
    if (length > 0)
        written += Write(text, static_cast<std::int64_t>(length));
    if (lineEnding == kEndNul) {
        const char nul = 0;
        written += Write(&nul, 1);
    } else if (lineEnding > kEndNul && lineEnding <= kEndCRLF) {
        written += Write(kEndings[lineEnding], static_cast<std::int64_t>(std::strlen(kEndings[lineEnding])));
    }
    return written;
}

bool VexFile::WriteLines(const StringArray& lines, std::uint32_t first, std::uint32_t count, int lineEnding,
                         bool endLast)
{
    if (first >= lines.Count())
        return true;
    // The count is capped at the lines left: with 10 lines, first 8 and count 5, last is 10.
    const std::uint32_t last = first + std::min(count, lines.Count() - first);
    static constexpr int kEndingBytes[] = {0, 1, 1, 1, 2};
    bool complete = true;
    for (std::uint32_t i = first; i < last; ++i) {
        const int ending = (i + 1 == last && !endLast) ? kEndNone : lineEnding;
        // The expected bytes include the ending's length. A short write on any line makes the
        // result false, but the remaining lines are still written.
        const std::int64_t expected =
            lines[i].Length() + ((ending > 0 && ending <= kEndCRLF) ? kEndingBytes[ending] : 0);
        if (WriteText(lines[i].c_str(), ending) != expected)
            complete = false;
    }
    return complete;
}

std::int64_t VexFile::WriteByte(std::uint8_t value)
{
    return Write(&value, 1);
}

std::uint32_t VexFile::ReadU32()
{
    std::uint32_t value = 0;
    // A short read leaves the unread bytes zero; the value is taken in host byte order.
    Read(&value, sizeof value);
    return value;
}

namespace {

// Reads text up to the first character for which isEnd holds, in chunks,
// and leaves the position just past that character (or at the end of what
// the file delivered). With pairLineEnds, CR LF and LF CR count as one end.
string ReadTextUntil(VexFile& file, bool (*isEnd)(char), bool pairLineEnds)
{
    const std::int64_t start = file.Tell();
    const std::int64_t size = file.GetSize();
    std::int64_t consumed = 0;
    string text;
    std::array<char, kLineChunk + 1> chunk{};
    // Reading stops at the size measured at the start, even if the file grows meanwhile.
    while (start + consumed < size) {
        const std::int64_t want = std::min(size - (start + consumed), kLineChunk);
        const std::int64_t got = file.Read(chunk.data(), want);
        if (got <= 0)
            break;  // the file delivers nothing more
        const auto* end = std::find_if(chunk.data(), chunk.data() + got, isEnd);
        const auto k = static_cast<std::int64_t>(end - chunk.data());
        // The ending character is saved before the 0 below overwrites it. The chunk's extra byte
        // keeps index `got` in bounds.
        const char terminator = k < got ? *end : 0;
        chunk[static_cast<std::size_t>(k)] = 0;
        text.Append(chunk.data());
        if (k == got) {
            consumed += got;
            continue;
        }
        // The extra 1 steps over the ending character itself.
        consumed += k + 1;
        if (pairLineEnds && terminator != 0 && start + consumed < size) {
            char next = 0;
            if (k + 1 < got)
                next = chunk[static_cast<std::size_t>(k + 1)];
            else if (file.Read(&next, 1) != 1)
                next = 0;
            // Only the opposite character is absorbed, so "\n\n" stays two line ends.
            if (next == (terminator ^ 7))  // '\r' ^ 7 == '\n' and back
                consumed += 1;
        }
        break;
    }
    // The seek undoes any read-ahead, leaving the position just after the consumed text.
    file.Seek(start + consumed, VexFile::kFromStart);
    return text;
}

bool IsNul(char c)
{
    return c == 0;
}

}  // namespace

string VexFile::ReadLine()
{
    return ReadTextUntil(*this, IsLineEnd, true);
}

string VexFile::ReadZString()
{
    return ReadTextUntil(*this, IsNul, false);
}

int VexFile::ReadLines(StringArray& lines, int maxCount, int flags)
{
    int added = 0;
    while (!IsEof() && (maxCount < 0 || added < maxCount)) {
        const std::int64_t before = Tell();
        string item = (flags & kLinesZeroTerminated) ? ReadZString() : ReadLine();
        if (Tell() == before)
            break;  // nothing could be read: do not spin
        if (!lines.Add(item.c_str()))
            return added;
        ++added;
    }
    // A line end as the file's last byte starts one more, empty line.
    if ((flags & kLinesKeepEmptyLast) && IsEof() && Tell() > 0) {
        // Steps back one byte to look at the file's last byte; the read then returns the position
        // to the end.
        Seek(-1, kFromPosition);
        char last = 1;
        if (Read(&last, 1) == 1 && IsLineEnd(last) && lines.AddEmpty(1))
            ++added;
    }
    return added;
}

bool VexFile::IsEof()
{
    // Each call measures the size through GetSize, which seeks twice.
    return Tell() == GetSize();
}

bool VexFile::SeekExact(std::int64_t offset, int origin)
{
    std::int64_t base = 0;
    if (origin == kFromPosition)
        base = Tell();
    else if (origin == kFromEnd)
        base = GetSize();
    // False whenever Seek lands anywhere but the requested place, for instance when a target
    // beyond the file is clamped.
    return Seek(offset, origin) == base + offset;
}

void* VexFile::Map()
{
    void* data = MapData();
    if (data)
        ++mapCount_;
    return data;
}

int VexFile::Unmap()
{
    if (mapCount_ == 0)
        return 0;
    // Mappings nest, so only the Unmap that matches the first successful Map releases the data.
    if (--mapCount_ == 0)
        UnmapData();
    return static_cast<int>(mapCount_);
}

bool VexFile::Close()
{
    // Close drops every outstanding mapping at once, whatever the count.
    if (mapCount_ > 0) {
        mapCount_ = 0;
        UnmapData();
    }
    return Destroy();
}

}  // namespace vex
