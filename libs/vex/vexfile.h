#pragma once
// VexFile: the byte-stream interface that every reader and writer of the
// library goes through, with 64-bit positions.
//
// Files are ended with Close() (or Destroy()), never with a plain delete, so
// that an implementation can release its handle and mappings first. Use
// VexFilePtr to have that done automatically.
#include <cstdint>
#include <memory>

#include "vex/filestamp.h"
#include "vex/vexstring.h"

namespace vex {

class VexFile {
public:
    // Open modes.
    static constexpr int kModeWrite = 0;      // created for writing
    static constexpr int kModeRead = 1;       // opened for reading
    static constexpr int kModeReadWrite = 2;  // opened for reading and writing

    // Seek origins.
    static constexpr int kFromStart = 0;
    static constexpr int kFromPosition = 1;
    static constexpr int kFromEnd = 2;

    // Line endings of WriteText.
    static constexpr int kEndNone = 0;
    static constexpr int kEndNul = 1;
    static constexpr int kEndCR = 2;
    static constexpr int kEndLF = 3;
    static constexpr int kEndCRLF = 4;

    // ReadLines flags: items end at a NUL rather than at a line end; a file
    // that ends in a line end yields a last, empty line.
    static constexpr int kLinesZeroTerminated = 1;
    static constexpr int kLinesKeepEmptyLast = 2;

    // The window size callers ask a buffered reader for.
    static constexpr int kDefaultWindow = 0x20000;

    VexFile(const VexFile&) = delete;
    VexFile& operator=(const VexFile&) = delete;

    // A reader over this file that keeps a window of its bytes in memory. By
    // default a new BufferedFile which takes this file over; files that are
    // already in memory return themselves. Null when memory ran out (this
    // file is then left as it was).
    virtual VexFile* CreateBuffered(int windowSize);
    // Reads up to count bytes at the position and advances it; returns the count read.
    virtual std::int64_t Read(void* destination, std::int64_t count) = 0;
    // Writes at the position and advances it; returns the count written.
    virtual std::int64_t Write(const void* source, std::int64_t count) = 0;
    virtual std::int64_t Tell() = 0;
    // By default: seek to the end and back.
    virtual std::int64_t GetSize();
    // Ends the file at the position; false when the file cannot do that.
    virtual bool Truncate();
    // origin kFromStart, kFromPosition or kFromEnd; returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
    // Releases the underlying handle and deletes this object; false when the
    // handle did not close cleanly (a last flush to a full disk, say).
    virtual bool Destroy();
    // Makes what was written durable on its device and releases the handle,
    // but keeps this object, so that GetError can still tell why that failed;
    // Close then only deletes it. True when there is nothing to finish.
    virtual bool FinishWriting();
    // The system's code (errno) of the first read, write, sync or close of
    // this file that failed; 0 when none did or the file cannot tell.
    virtual int GetError() const;
    // A pointer to the whole contents (null when unavailable), released by UnmapData.
    virtual void* MapData();
    virtual void UnmapData();
    virtual string GetName();
    // The stamp of the file this object reads, taken from the open handle
    // and not from its name, which may lead to another file by now. Invalid
    // for what is no file of the system's (a file in memory).
    virtual FileStamp GetStamp();

    int Mode() const { return mode_; }

    // Writes text followed by a line ending (kEnd...); returns the bytes written.
    std::int64_t WriteText(const char* text, int lineEnding);
    // Writes entries first .. first + count - 1 (cut to the array), each with
    // the line ending; the last gets one only when endLast is set.
    bool WriteLines(const StringArray& lines, std::uint32_t first, std::uint32_t count, int lineEnding,
                    bool endLast);
    std::int64_t WriteByte(std::uint8_t value);
    // Four bytes in host byte order; missing bytes read as 0.
    std::uint32_t ReadU32();
    // The next line without its terminator (NUL, LF, CR, CR LF or LF CR).
    string ReadLine();
    // The next NUL-terminated text; the position is left after the NUL.
    string ReadZString();
    // Appends up to maxCount items (negative: no limit); returns the number appended.
    int ReadLines(StringArray& lines, int maxCount, int flags);
    bool IsEof();
    // Seeks and tells whether the position is exactly the one asked for.
    bool SeekExact(std::int64_t offset, int origin);
    // MapData, counting the uses so that the last Unmap releases the mapping.
    void* Map();
    int Unmap();
    // Releases any mapping still held and destroys the file; false when the
    // file did not close cleanly. The object is gone either way.
    bool Close();
    string Name() { return GetName(); }

protected:
    explicit VexFile(int mode) : mode_(mode) {}
    virtual ~VexFile();

    // The position a seek lands on in a file of the given size: the target
    // clamped to 0..size, also when adding the offset would overflow.
    static std::int64_t ClampedSeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset,
                                          int origin);

    int mode_;
    std::uint32_t mapCount_ = 0;
};

// Owning handle that closes the file when it goes away.
struct VexFileCloser {
    void operator()(VexFile* file) const
    {
        if (file)
            file->Close();
    }
};
using VexFilePtr = std::unique_ptr<VexFile, VexFileCloser>;

}  // namespace vex
