// The in-memory file and the shared reading and writing operations of every file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vex/memfile.h"
#include "vex/memory.h"

namespace {

using vex::MemFile;
using vex::VexFile;
using vex::VexFilePtr;

// A file holding a copy of the given bytes.
VexFilePtr FileWith(const std::string& bytes)
{
    // The file is rewound after writing, so reads start at the first byte.
    VexFilePtr file(vex::NewEmptyMemFile());
    file->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    file->Seek(0, VexFile::kFromStart);
    return file;
}

std::string Contents(MemFile& file)
{
    // Reads the whole stored size straight from the data, whatever the current position.
    return std::string(reinterpret_cast<const char*>(file.Data()), static_cast<std::size_t>(file.GetSize()));
}

TEST(MemFile, GrowingLeavesTheCallersBufferAlone)
{
    char buffer[10];
    std::memcpy(buffer, "0123456789", 10);
    // The file is made over the caller's 10-byte buffer.
    MemFile* file = vex::NewMemFile(buffer, 10);
    ASSERT_NE(file, nullptr);

    // Within the buffer the file writes in place.
    file->Seek(1, VexFile::kFromStart);
    EXPECT_EQ(file->Write("ab", 2), 2);
    EXPECT_EQ(std::string(buffer, 10), "0ab3456789");

    // Writing 20 bytes at 5 needs 25, more than the buffer, so the file moves its data into a
    // 4096-byte block of its own and keeps the first five bytes.
    file->Seek(5, VexFile::kFromStart);
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    EXPECT_EQ(file->Write(twenty.data(), 20), 20);
    EXPECT_EQ(file->GetSize(), 25);
    EXPECT_EQ(file->Capacity(), 4096u);
    EXPECT_TRUE(file->OwnsBuffer());
    EXPECT_EQ(Contents(*file), "0ab34" + twenty);
    // The caller's buffer keeps only the in-place write from before the move.
    EXPECT_EQ(std::string(buffer, 10), "0ab3456789");

    file->Close();  // must not free the caller's (stack) buffer
    EXPECT_EQ(std::string(buffer, 10), "0ab3456789");
}

TEST(MemFile, CapacityDoublesFrom4096)
{
    VexFilePtr file(vex::NewEmptyMemFile());
    auto* mem = static_cast<MemFile*>(file.get());
    const std::vector<char> block(5000, 'x');
    // The first byte allocates 4096. 5001 bytes no longer fit, so the capacity doubles to 8192.
    EXPECT_EQ(file->Write(block.data(), 1), 1);
    EXPECT_EQ(mem->Capacity(), 4096u);
    EXPECT_EQ(file->Write(block.data(), 5000), 5000);
    EXPECT_EQ(mem->Capacity(), 8192u);
    EXPECT_EQ(file->GetSize(), 5001);
}

TEST(MemFile, FailedGrowthReportsTheBytesReallyWritten)
{
    VexFilePtr file(vex::NewEmptyMemFile());
    const std::vector<char> block(4000, 'a');
    // 4000 bytes fill 4000 of the 4096 allocated.
    ASSERT_EQ(file->Write(block.data(), 4000), 4000);  // capacity 4096

    vex::AllocationFailureScope noMemory;
    const std::vector<char> more(200, 'b');
    // While allocation fails, the write fills the 96 bytes left in the block and returns that
    // count; a further write returns 0 and leaves size and position at 4096.
    EXPECT_EQ(file->Write(more.data(), 200), 96);  // what the block still holds
    EXPECT_EQ(file->GetSize(), 4096);
    EXPECT_EQ(file->Tell(), 4096);
    EXPECT_EQ(file->Write(more.data(), 200), 0);
    EXPECT_EQ(file->GetSize(), 4096);

    const std::string text = Contents(*static_cast<MemFile*>(file.get()));
    EXPECT_EQ(text, std::string(4000, 'a') + std::string(96, 'b'));
}

TEST(MemFile, SeekClampsAndTruncateEndsTheFile)
{
    VexFilePtr file = FileWith("0123456789");
    // Seek clamps into 0 to the size and returns the new position, without overflow even at
    // INT64_MIN and INT64_MAX.
    EXPECT_EQ(file->Seek(-5, VexFile::kFromStart), 0);
    EXPECT_EQ(file->Seek(10, VexFile::kFromEnd), 10);
    EXPECT_EQ(file->Seek(-3, VexFile::kFromPosition), 7);
    EXPECT_EQ(file->Seek(INT64_MIN, VexFile::kFromPosition), 0);
    EXPECT_EQ(file->Seek(INT64_MAX, VexFile::kFromEnd), 10);
    // SeekExact refuses a target past the end instead of clamping; -2 from the end reaches 8.
    EXPECT_FALSE(file->SeekExact(11, VexFile::kFromStart));
    EXPECT_TRUE(file->SeekExact(-2, VexFile::kFromEnd));
    EXPECT_EQ(file->Tell(), 8);

    file->Seek(3, VexFile::kFromStart);
    // Truncate cuts at the position, 3, which leaves the position at the end of the file.
    EXPECT_TRUE(file->Truncate());
    EXPECT_EQ(file->GetSize(), 3);
    EXPECT_TRUE(file->IsEof());
    file->Seek(0, VexFile::kFromStart);
    char out[10] = {};
    EXPECT_EQ(file->Read(out, 10), 3);
    EXPECT_EQ(std::string(out, 3), "012");
    EXPECT_EQ(file->Read(out, 10), 0);
}

TEST(VexFile, DefaultSizeRestoresThePosition)
{
    VexFilePtr file = FileWith("abcdef");
    file->Seek(2, VexFile::kFromStart);
    // The base class GetSize finds the size by seeking, then returns to the old position 2.
    EXPECT_EQ(file->VexFile::GetSize(), 6);
    EXPECT_EQ(file->Tell(), 2);
}

// CRLF and LFCR each end one line, CRCR ends two, a NUL ends a line, and a final LF adds no empty
// line. Lines over 512 bytes and a CRLF split across two 512-byte chunks must still read whole.
TEST(VexFile, ReadLineUnderstandsEveryLineEnd)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string longLine(600, 'L');
    // A line end that straddles the 512-byte chunks of the reader.
    const std::string edge = std::string(511, 'e') + "\r\nnext";
    const Case cases[] = {
        {std::string("a\r\nb\r\rc"), {"a", "b", "", "c"}},
        {std::string("a\n\rb"), {"a", "b"}},
        {std::string("a\n\nb\n"), {"a", "", "b"}},
        {std::string("a\0b", 3), {"a", "b"}},
        {longLine, {longLine}},
        {longLine + "\n" + longLine, {longLine, longLine}},
        {edge, {std::string(511, 'e'), "next"}},
    };
    for (const Case& c : cases) {
        VexFilePtr file = FileWith(c.bytes);
        std::vector<std::string> lines;
        // The cap of 10 lines stops the loop if the end of file is never reached.
        while (!file->IsEof() && lines.size() < 10)
            lines.emplace_back(file->ReadLine().c_str());
        EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 16);
    }
}

TEST(VexFile, ReadLinesAndZeroTerminatedTexts)
{
    {
        VexFilePtr file = FileWith("one\ntwo\n");
        vex::StringArray lines;
        // With kLinesKeepEmptyLast the text after the final LF counts as a third, empty line;
        // flags 0 give 2.
        EXPECT_EQ(file->ReadLines(lines, -1, VexFile::kLinesKeepEmptyLast), 3);
        ASSERT_EQ(lines.Count(), 3u);
        EXPECT_STREQ(lines[1].c_str(), "two");
        EXPECT_TRUE(lines[2].IsEmpty());
    }
    {
        VexFilePtr file = FileWith("one\ntwo\n");
        vex::StringArray lines;
        EXPECT_EQ(file->ReadLines(lines, -1, 0), 2);
    }
    {
        // Stopping early at a line end does not invent an empty line.
        VexFilePtr file = FileWith("one\ntwo\nthree");
        vex::StringArray lines;
        // A limit of 1 stops after "one", and the next ReadLine gives "two".
        EXPECT_EQ(file->ReadLines(lines, 1, VexFile::kLinesKeepEmptyLast), 1);
        EXPECT_STREQ(file->ReadLine().c_str(), "two");
    }
    {
        VexFilePtr file = FileWith(std::string("ab\0\ncd\0", 7));
        vex::StringArray items;
        // In zero-terminated mode only a NUL splits items, so the LF stays at the front of "\ncd".
        EXPECT_EQ(file->ReadLines(items, -1, VexFile::kLinesZeroTerminated), 2);
        EXPECT_STREQ(items[0].c_str(), "ab");
        EXPECT_STREQ(items[1].c_str(), "\ncd");
        EXPECT_TRUE(file->IsEof());
    }
    {
        const std::string big(700, 'z');
        VexFilePtr file = FileWith(big + std::string(1, '\0') + "tail");
        // A 700-byte text spans two 512-byte chunks; the position afterwards, 701, is just past
        // its NUL.
        EXPECT_STREQ(file->ReadZString().c_str(), big.c_str());
        EXPECT_EQ(file->Tell(), 701);
        EXPECT_STREQ(file->ReadZString().c_str(), "tail");
    }
}

TEST(VexFile, WritingTextsAndLines)
{
    VexFilePtr file(vex::NewEmptyMemFile());
    // WriteText returns the text plus its ending: "a" with CRLF is 3 bytes; a null text writes
    // only the ending.
    EXPECT_EQ(file->WriteText("a", VexFile::kEndCRLF), 3);
    EXPECT_EQ(file->WriteText("b", VexFile::kEndNul), 2);
    EXPECT_EQ(file->WriteText(nullptr, VexFile::kEndLF), 1);
    EXPECT_EQ(file->WriteByte('!'), 1);

    vex::StringArray lines;
    lines.Add("x");
    lines.Add("y");
    lines.Add("z");
    // Start 1 with count 99 writes only y and z. With false the ending comes only between lines
    // ("y\rz"), with true after each line ("x\n"), and a start of 5 writes nothing yet returns
    // true.
    EXPECT_TRUE(file->WriteLines(lines, 1, 99, VexFile::kEndCR, false));
    EXPECT_TRUE(file->WriteLines(lines, 0, 1, VexFile::kEndLF, true));
    EXPECT_TRUE(file->WriteLines(lines, 5, 1, VexFile::kEndLF, true));
    EXPECT_EQ(Contents(*static_cast<MemFile*>(file.get())), std::string("a\r\nb\0\n!y\rzx\n", 12));

    file->Seek(0, VexFile::kFromStart);
    const std::uint32_t expected = 'a' | '\r' << 8 | '\n' << 16 | 'b' << 24;
    EXPECT_EQ(file->ReadU32(), expected);  // host order on this little-endian target
}

TEST(VexFile, WriteLinesReportsAShortWrite)
{
    char buffer[4];
    MemFile* file = vex::NewMemFile(buffer, 4);
    vex::StringArray lines;
    lines.Add("abc");
    lines.Add("def");
    {
        vex::AllocationFailureScope noMemory;
        // With a 4-byte buffer that cannot grow, the 8 bytes do not all fit, so WriteLines returns
        // false.
        EXPECT_FALSE(file->WriteLines(lines, 0, 2, VexFile::kEndLF, true));
    }
    file->Close();
}

TEST(VexFile, MapCountsItsUsers)
{
    VexFilePtr file = FileWith("data");
    // Unmap returns how many maps are left and never goes below 0; both maps give the same pointer
    // to the data.
    EXPECT_EQ(file->Unmap(), 0);
    void* a = file->Map();
    void* b = file->Map();
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::memcmp(a, "data", 4), 0);
    EXPECT_EQ(file->Unmap(), 1);
    EXPECT_EQ(file->Unmap(), 0);
    EXPECT_EQ(file->Unmap(), 0);
    // For this file CreateBuffered returns the file itself.
    EXPECT_EQ(file->CreateBuffered(VexFile::kDefaultWindow), file.get());
}

}  // namespace
