// The platform file system and its files: opening without noise, copying
// with progress and cancel, text lines, the opened-files log, mapping, sizes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "private_home.h"
#include "support/test_helpers.h"
#include "vex/filesys.h"
#include "vex/memfile.h"
#include "vex/platform/filecodes.h"
#include "vex/platform/renamecalls.h"
#include "vex/platform/specialfolders.h"
#include "vex/wxvexfile.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using vex::VexFile;
using vex::VexFilePtr;

using vex_test::ReadWholeFile;

// Replaces the file at path with exactly these bytes; binary mode keeps any line endings as given.
void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

vex::string S(const std::string& text)
{
    return vex::string(text.c_str());
}

// Collects every message the toolkit would have shown.
class CapturedLog {
public:
    // Installs its own target as the active log for its lifetime and restores the previous target
    // on destruction, so a test can check that an operation logged nothing.
    CapturedLog() : previous_(wxLog::SetActiveTarget(&target_)) {}
    ~CapturedLog() { wxLog::SetActiveTarget(previous_); }
    const std::vector<std::string>& messages() const { return target_.messages; }

private:
    struct Target : wxLog {
        // Every message is kept as UTF-8 text, whatever its level.
        void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
        {
            messages.push_back(text.utf8_string());
        }
        std::vector<std::string> messages;
    };
    Target target_;
    wxLog* previous_;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a fresh temporary folder and a new file system object from NewFileSys; Path names
// a file inside that folder.
class FileSysTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.file(name); }

    TempDir dir_;
    std::unique_ptr<vex::FileSys> fs_ = vex::NewFileSys();
};

TEST_F(FileSysTest, OpeningAMissingFileGivesNullAndSaysNothing)
{
    CapturedLog log;
    EXPECT_EQ(fs_->OpenRead(S(Path("missing.tif"))), nullptr);
    EXPECT_EQ(fs_->OpenReadWrite(S(Path("missing.tif"))), nullptr);
    // Creating inside a folder that does not exist fails in the same quiet way.
    EXPECT_EQ(fs_->CreateFile(S(Path("no/such/folder/new.tif")), 0, 0), nullptr);
    EXPECT_EQ(fs_->OpenRead(vex::string()), nullptr);
    // The streamed first message is evaluated only when the expectation fails, that is only when
    // the log is not empty.
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    EXPECT_EQ(fs_->GetKind(), 3);
}

// CreateNewFile reports through its error out-parameter: EEXIST for any name already taken, ENOENT
// for a missing folder and 0 on success.
TEST_F(FileSysTest, CreateNewFileNeverTouchesWhatIsAlreadyThere)
{
    // Whatever holds the name stays as it was: a file, a folder, a link to a
    // file (never written through) or to nowhere (never followed).
    namespace fs = std::filesystem;
    const std::string target = Path("target.txt");
    std::ofstream(target) << "kept";
    fs::create_directory(Path("folder"));
    fs::create_symlink(target, Path("link"));
    // A dangling link: the name is taken even though nothing exists where it points.
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    for (const char* name : {"target.txt", "folder", "link", "dangling"}) {
        SCOPED_TRACE(name);
        int error = 0;
        EXPECT_EQ(fs_->CreateNewFile(S(Path(name)), 0, 0, &error, vex::FileSys::kDefaultPermissions),
                  nullptr);
        EXPECT_EQ(error, EEXIST);
    }
    EXPECT_EQ(ReadText(target), "kept");
    // The dangling link was not followed, so its target was never created.
    EXPECT_FALSE(fs::exists(Path("nowhere")));

    int error = 0;
    EXPECT_EQ(fs_->CreateNewFile(S(Path("no/such/folder/new.tif")), 0, 0, &error,
                                 vex::FileSys::kDefaultPermissions),
              nullptr);
    EXPECT_EQ(error, ENOENT);

    VexFilePtr file = fs_->CreateNewFile(S(Path("new.bin")), 0, 0, &error, vex::FileSys::kDefaultPermissions);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0);
    // Write returns the bytes written; FinishWriting and GetError confirm the data went out before
    // the file is released.
    EXPECT_EQ(file->Write("abc", 3), 3);
    EXPECT_TRUE(file->FinishWriting());
    EXPECT_EQ(file->GetError(), 0);
    file.reset();
    // The file is released before its contents are read back.
    EXPECT_EQ(ReadText(Path("new.bin")), "abc");
}

// Stand-ins for a file system that lacks a call, answering as it does.
int NoRenameThatRefusesToReplace(int, const char*, int, const char*)
{
    // Answers as a system without a no-replace rename would: the call fails with EINVAL.
    errno = EINVAL;
    return -1;
}

int NoHardLinks(int, const char*, int, const char*)
{
    // Answers as a system without hard links would: the call fails with EPERM.
    errno = EPERM;
    return -1;
}

TEST_F(FileSysTest, RenameWithoutReplacingTakesOnlyAFreeNameWhateverTheFileSystemLacks)
{
    // A folder shared with a virtual machine has neither call, NFS has only
    // links: the file still takes a free name, as its only name, and what
    // holds the name (a file, a link to nowhere) stays.
    enum class Holder { kNothing, kFile, kLinkToNowhere };
    struct Case {
        const char* what;
        bool renameNoReplace;
        bool link;
        Holder holder;
        int expected;
    };
    const Case cases[] = {
        {"both, a free name", true, true, Holder::kNothing, 0},
        {"both, a taken name", true, true, Holder::kFile, EEXIST},
        {"only links, a free name", false, true, Holder::kNothing, 0},
        {"only links, a taken name", false, true, Holder::kFile, EEXIST},
        {"neither, a free name", false, false, Holder::kNothing, 0},
        {"neither, a taken name", false, false, Holder::kFile, EEXIST},
        {"neither, a link to nowhere", false, false, Holder::kLinkToNowhere, EEXIST},
    };
    // The system's real calls, handed back for each capability a case says the file system has.
    const vex::platform::RenameCalls system = vex::platform::CurrentRenameCalls();
    const std::string from = Path("photo.jpg.part");
    const std::string to = Path("photo.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no entry at the target name and a fresh source file.
        fs::remove(to);
        WriteWholeFile(from, "new");
        if (c.holder == Holder::kFile)
            WriteWholeFile(to, "another program's");
        else if (c.holder == Holder::kLinkToNowhere)
            fs::create_symlink(Path("nowhere"), to);
        // Builds this case's calls: the real one where the case has the capability, the failing
        // function above where it lacks it.
        const vex::platform::ReplacedRenameCalls lacking(
            {c.renameNoReplace ? system.renameNoReplace : &NoRenameThatRefusesToReplace,
             c.link ? system.link : &NoHardLinks});

        // The result is an errno value: 0 when the file took the free name, EEXIST when something
        // already held it.
        EXPECT_EQ(vex::RenameWithoutReplacing(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()), c.expected);

        struct stat status {};
        if (c.expected == 0) {
            EXPECT_EQ(ReadText(to), "new");
            ASSERT_EQ(::lstat(to.c_str(), &status), 0);
            // A link count of 1 shows the source name was removed rather than left as a second
            // link to the same file.
            EXPECT_EQ(status.st_nlink, 1u) << "the old name is gone";
            // symlink_status does not follow a leftover link at the old name, so any entry there
            // at all would count.
            EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
        } else {
            // On refusal the source keeps its contents and whatever held the target name is
            // untouched.
            EXPECT_EQ(ReadText(from), "new");
            if (c.holder == Holder::kFile)
                EXPECT_EQ(ReadText(to), "another program's");
            else
                EXPECT_TRUE(fs::is_symlink(to));
            EXPECT_FALSE(fs::exists(Path("nowhere")));
        }
    }
}

TEST_F(FileSysTest, OnlyRegularFilesAreOpenedAndAPipeDoesNotKeepTheOpenWaiting)
{
    // Opening a named pipe for reading would wait for a writer for ever.
    const std::string pipe = Path("pipe.png");
    // A named pipe given a name that looks like an image.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(Path("folder.png"));
    for (const std::string& name : {pipe, Path("folder.png"), std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        bool refused = false;
        // The pipe, a folder and a device must each be refused by OpenRead, OpenReadWrite and
        // GetFileSize alike; the && chain stops at the first call that does not refuse.
        EXPECT_TRUE(testing_support::ReturnsWithoutAWriter(pipe, [&] {
            int64_t size = 0;
            refused =
                !fs_->OpenRead(S(name)) && !fs_->OpenReadWrite(S(name)) && !fs_->GetFileSize(S(name), size);
        }));
        EXPECT_TRUE(refused);
    }
    // A link to a regular file is a way to it.
    WriteWholeFile(Path("real.bin"), "abc");
    fs::create_symlink(Path("real.bin"), Path("link.bin"));
    VexFilePtr file = fs_->OpenRead(S(Path("link.bin")));
    ASSERT_NE(file, nullptr);
    char bytes[3] = {};
    EXPECT_EQ(file->Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

TEST_F(FileSysTest, FileReadsWritesAndSeeksLikeAStream)
{
    VexFilePtr file = fs_->CreateFile(S(Path("data.bin")), 0, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Mode(), VexFile::kModeWrite);
    EXPECT_EQ(file->Write("0123456789", 10), 10);
    EXPECT_EQ(file->Tell(), 10);
    EXPECT_STREQ(file->GetName().c_str(), Path("data.bin").c_str());
    EXPECT_FALSE(file->Truncate());
    file.reset();

    file = fs_->OpenRead(S(Path("data.bin")));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 10);
    char bytes[8] = {};
    // The file holds ten bytes: 3 back from the end is offset 7, and a read of 8 there gets only
    // the 3 left, leaving the position at 10.
    EXPECT_EQ(file->Seek(-3, VexFile::kFromEnd), 7);
    EXPECT_EQ(file->Read(bytes, 8), 3);  // only what is there
    EXPECT_EQ(std::string(bytes, 3), "789");
    EXPECT_EQ(file->Read(bytes, 8), 0);
    // From position 10, back 4 is 6; a negative offset from the start is refused and the position
    // stays at 6.
    EXPECT_EQ(file->Seek(-4, VexFile::kFromPosition), 6);
    EXPECT_EQ(file->Seek(-1, VexFile::kFromStart), 6);  // cannot go before the start: stays
    // SeekExact answers yes or no instead of a position; 20 back from the end of a 10-byte file is
    // refused.
    EXPECT_FALSE(file->SeekExact(-20, VexFile::kFromEnd));
    EXPECT_TRUE(file->SeekExact(2, VexFile::kFromStart));
    EXPECT_EQ(file->Read(bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "23");
    // Writing into a file opened for reading fails without harm or message.
    CapturedLog log;
    // The file is open only for reading, so the write returns 0 bytes.
    EXPECT_EQ(file->Write("x", 1), 0);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(FileSysTest, TypeAndCreatorAreGivenOnlyToCreatedFiles)
{
    struct Call {
        std::string path;
        uint32_t type, creator;
    };
    std::vector<Call> calls;
    // The observer records each time type and creator are set, with the path they were set on.
    vex::platform::SetFileCodesObserver([&](const wxString& path, uint32_t type, uint32_t creator) {
        calls.push_back({path.utf8_string(), type, creator});
    });
    const uint32_t creator = vex::platform::FourCharCode('8', 'B', 'I', 'M');
    const uint32_t type = vex::platform::FourCharCode('T', 'I', 'F', 'F');

    // CreateFile takes the creator before the type, while the observer reports type first; the
    // checks below keep the two apart.
    VexFilePtr created = fs_->CreateFile(S(Path("out.tif")), creator, type);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(calls.empty());  // set when the file is closed
    created.reset();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, Path("out.tif"));
    // FourCharCode packs the first character into the highest byte: 'T','I','F','F' gives
    // 0x54494646.
    EXPECT_EQ(calls[0].type, 0x54494646u);
    EXPECT_EQ(calls[0].creator, 0x3842494Du);

    // Reopening an existing file for reading or writing and a create that fails must not set the
    // codes again, so the count stays at 1.
    fs_->OpenReadWrite(S(Path("out.tif"))).reset();
    fs_->OpenRead(S(Path("out.tif"))).reset();
    fs_->CreateFile(S(Path("missing/out.tif")), creator, type).reset();
    EXPECT_EQ(calls.size(), 1u);
    vex::platform::SetFileCodesObserver(nullptr);
}

TEST_F(FileSysTest, MappingGivesTheContentsOnce)
{
    WriteWholeFile(Path("map.bin"), "mapped bytes");
    VexFilePtr file = fs_->OpenRead(S(Path("map.bin")));
    ASSERT_NE(file, nullptr);
    // Map returns the whole contents; a second call gives the same address rather than a new
    // mapping, and calling Unmap twice is accepted.
    const void* first = file->Map();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::memcmp(first, "mapped bytes", 12), 0);
    EXPECT_EQ(file->Map(), first);
    file->Unmap();
    file->Unmap();

    WriteWholeFile(Path("empty.bin"), "");
    VexFilePtr empty = fs_->OpenRead(S(Path("empty.bin")));
    ASSERT_NE(empty, nullptr);
    // An empty file has nothing to map, so MapData returns null.
    EXPECT_EQ(empty->MapData(), nullptr);
}

TEST_F(FileSysTest, AMappedFileCutShortReadsZerosAndReportsAReadError)
{
    // Another program empties the file while it is mapped: touching what it
    // lost must not end the program, and the reader learns that the bytes are
    // not the file's.
    const std::string contents(3 * 65536, 'm');
    // Three 64 KiB blocks of a nonzero byte, so any zero read later comes from the cut.
    WriteWholeFile(Path("cut.bin"), contents);
    VexFilePtr file = fs_->OpenRead(S(Path("cut.bin")));
    ASSERT_NE(file, nullptr);
    // volatile makes the loop read every byte from the mapping instead of assuming it unchanged.
    const auto* bytes = static_cast<const volatile char*>(file->Map());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(file->GetError(), 0);

    // On POSIX systems, touching mapped pages past a file's new end raises SIGBUS; the test
    // expects the file object to give zeros there and record EIO instead.
    ASSERT_EQ(::truncate(Path("cut.bin").c_str(), 0), 0);
    size_t zeros = 0;
    for (size_t i = 0; i < contents.size(); ++i)
        zeros += bytes[i] == 0 ? 1 : 0;

    EXPECT_EQ(zeros, contents.size());
    EXPECT_EQ(file->GetError(), EIO);
    file->Unmap();
    EXPECT_EQ(file->GetError(), EIO) << "still known once the mapping is gone";
}

// The size is just past 2^32 bytes, so a size or length kept in 32 bits would wrap to 4096.
TEST_F(FileSysTest, FileOfFourGibibytesOrMoreMapsWhole)
{
    // A sparse file: its size costs no disk space.
    const uint64_t size = (uint64_t{1} << 32) + 4096;
    const std::string path = Path("huge.bin");
    {
        // One byte is written, resize_file makes the rest of the size, then the last byte is
        // written, so both ends hold known bytes.
        std::ofstream(path, std::ios::binary).put('S');
    }
    std::error_code error;
    fs::resize_file(path, size, error);
    // Some file systems refuse such a size; the test is then skipped rather than failed.
    if (error)
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(size - 1));
        out.put('E');
    }

    VexFilePtr file = fs_->OpenRead(S(path));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(static_cast<uint64_t>(file->GetSize()), size);
    const auto* bytes = static_cast<const uint8_t*>(file->Map());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 'S');
    EXPECT_EQ(bytes[size - 1], 'E');
}

// A source of any size whose bytes are made up as they are read; a hook
// runs after every read, so a test can act between chunks.
class MadeUpSource : public VexFile {
public:
    explicit MadeUpSource(int64_t size) : VexFile(kModeRead), size_(size) {}
    ~MadeUpSource() override = default;

    int64_t Read(void* destination, int64_t count) override
    {
        // Clamped at zero, so a read with the position at or past the end returns 0 and leaves the
        // buffer untouched.
        const int64_t n = std::max<int64_t>(0, std::min(count, size_ - position_));
        auto* bytes = static_cast<uint8_t*>(destination);
        for (int64_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>((position_ + i) * 7);
        position_ += n;
        // Every call is counted, one that returns 0 included, and the hook sees the new count.
        ++reads;
        if (afterRead)
            afterRead(reads);
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Tell() override { return position_; }
    int64_t GetSize() override { return size_; }
    int64_t Seek(int64_t offset, int origin) override
    {
        // Any origin other than from-end or from-position counts from the start; the result is
        // clamped to 0..size, so seeking before the start lands on 0.
        const int64_t base = origin == kFromEnd ? size_ : origin == kFromPosition ? position_ : 0;
        position_ = std::clamp<int64_t>(base + offset, 0, size_);
        return position_;
    }
    bool Destroy() override { return true; }

    int reads = 0;
    std::function<void(int)> afterRead;

private:
    int64_t size_;
    int64_t position_ = 0;
};

TEST_F(FileSysTest, CopyFromCopiesTheRestAndPutsThePositionBack)
{
    // From 1000 in 10000 bytes, 9000 remain; with 4096-byte chunks that is reads of 4096, 4096 and
    // 808, three in all, so no extra read is made to find the end.
    MadeUpSource source(10000);
    source.Seek(1000, VexFile::kFromStart);
    std::atomic<uint64_t> progress{0};
    vex::CopyControl control;
    EXPECT_TRUE(fs_->CopyFrom(source, S(Path("copy.bin")), 4096, nullptr, &progress, &control));
    // control.size is set to the bytes to copy, and progress ends equal to it.
    EXPECT_EQ(control.size.load(), 9000u);
    EXPECT_EQ(progress.load(), 9000u);
    // CopyFrom leaves the source position where it found it.
    EXPECT_EQ(source.Tell(), 1000);
    EXPECT_EQ(source.reads, 3);

    const std::string copied = ReadWholeFile(Path("copy.bin"));
    ASSERT_EQ(copied.size(), 9000u);
    EXPECT_EQ(static_cast<uint8_t>(copied[0]), static_cast<uint8_t>(1000 * 7));
    EXPECT_EQ(static_cast<uint8_t>(copied[8999]), static_cast<uint8_t>(9999 * 7));

    // The caller's buffer is used when given.
    std::vector<uint8_t> buffer(512);
    // The source is back at 1000, so this copy covers the same 9000 bytes in 512-byte chunks
    // through the caller's buffer.
    EXPECT_TRUE(fs_->CopyFrom(source, S(Path("copy2.bin")), 512, buffer.data(), nullptr, nullptr));
    EXPECT_EQ(ReadWholeFile(Path("copy2.bin")), copied);
}

TEST_F(FileSysTest, CopyFromStopsWhereItIsToldAndKeepsThePartialFile)
{
    const std::string target = Path("partial.bin");
    {
        // Cancelled before it starts: an empty file and false.
        MadeUpSource source(5000);
        vex::CopyControl control;
        // cancel is set before the call, so the target is created but no chunk is read.
        control.cancel = true;
        EXPECT_FALSE(fs_->CopyFrom(source, S(target), 1024, nullptr, nullptr, &control));
        EXPECT_TRUE(fs::exists(target));
        EXPECT_EQ(fs::file_size(target), 0u);
        EXPECT_EQ(source.reads, 0);
    }
    {
        // Nothing left to copy: an empty file and true.
        MadeUpSource source(5000);
        // At the end 0 bytes remain, which still counts as success.
        source.Seek(0, VexFile::kFromEnd);
        vex::CopyControl control;
        EXPECT_TRUE(fs_->CopyFrom(source, S(target), 1024, nullptr, nullptr, &control));
        EXPECT_EQ(fs::file_size(target), 0u);
        EXPECT_EQ(control.size.load(), 0u);
    }
    {
        // Cancelled midway: the chunks copied so far stay.
        MadeUpSource source(5000);
        vex::CopyControl control;
        std::atomic<uint64_t> progress{0};
        // The hook runs after each read; setting cancel after the second means two 1024-byte
        // chunks are written and a third is never read.
        source.afterRead = [&](int reads) {
            if (reads == 2)
                control.cancel = true;
        };
        EXPECT_FALSE(fs_->CopyFrom(source, S(target), 1024, nullptr, &progress, &control));
        EXPECT_EQ(fs::file_size(target), 2048u);
        EXPECT_EQ(progress.load(), 2048u);
        // A cancelled copy also puts the source position back.
        EXPECT_EQ(source.Tell(), 0);
    }
}

TEST_F(FileSysTest, CopyFromTellsASizeThatLooksLikeCancelInThirtyTwoBitsFromCancel)
{
    // 0x1FFFFFFFF bytes: the low 32 bits are all ones. The copy must start
    // and report the whole size; it is stopped after one chunk here.
    MadeUpSource source(int64_t{0x1FFFFFFFF});
    // A 32-bit view of this size reads as all ones, so control.size must receive the full 64-bit
    // value.
    vex::CopyControl control;
    // Cancelling after the first read means only 4096 bytes are read and written.
    source.afterRead = [&](int) { control.cancel = true; };
    EXPECT_FALSE(fs_->CopyFrom(source, S(Path("big.bin")), 4096, nullptr, nullptr, &control));
    EXPECT_EQ(control.size.load(), 0x1FFFFFFFFu);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(fs::file_size(Path("big.bin")), 4096u);
}

TEST_F(FileSysTest, CopyRefusesBadArguments)
{
    MadeUpSource source(100);
    // A chunk size of 0 is refused before the target is created.
    EXPECT_FALSE(fs_->CopyFrom(source, S(Path("zero.bin")), 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(Path("zero.bin")));
    // A missing source makes no copy.
    EXPECT_FALSE(fs_->CopyFile(S(Path("missing")), S(Path("copy.bin")), 1024, nullptr, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(Path("copy.bin")));

    WriteWholeFile(Path("source.txt"), "some text");
    // A 3-byte chunk splits the 9 bytes into three reads, and the copy still matches.
    EXPECT_TRUE(fs_->CopyFile(S(Path("source.txt")), S(Path("copy.txt")), 3, nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadWholeFile(Path("copy.txt")), "some text");
}

TEST_F(FileSysTest, WriteLinesFlagsAndEndings)
{
    // Each row gives flags, an ending and an optional starting file; kLinesAppend onto a missing
    // file fails and creates nothing, while rows without it replace whatever was there.
    const struct {
        const char* name;
        int flags;
        int lineEnding;
        const char* before;  // null: no file beforehand
        bool ok;
        const char* after;  // null: no file afterwards
    } cases[] = {
        {"crlf", 0, VexFile::kEndCRLF, nullptr, true, "one\r\ntwo\r\n"},
        {"no final", vex::FileSys::kLinesNoFinalEnding, VexFile::kEndLF, nullptr, true, "one\ntwo"},
        {"replace", 0, VexFile::kEndCR, "old contents", true, "one\rtwo\r"},
        {"append", vex::FileSys::kLinesAppend, VexFile::kEndLF, "zero\n", true, "zero\none\ntwo\n"},
        {"append missing", vex::FileSys::kLinesAppend, VexFile::kEndLF, nullptr, false, nullptr},
    };
    vex::StringArray lines;
    lines.Add("one");
    lines.Add("two");
    for (const auto& c : cases) {
        const std::string path = Path(std::string(c.name) + ".txt");
        if (c.before)
            WriteWholeFile(path, c.before);
        EXPECT_EQ(fs_->WriteLines(S(path), lines, c.flags, c.lineEnding), c.ok) << c.name;
        if (c.after)
            EXPECT_EQ(ReadWholeFile(path), c.after) << c.name;
        else
            EXPECT_FALSE(fs::exists(path)) << c.name;
    }

    vex::StringArray none;
    // An empty list still makes the file, with no bytes, and succeeds.
    EXPECT_TRUE(fs_->WriteLines(S(Path("empty.txt")), none, 0, VexFile::kEndLF));
    EXPECT_EQ(fs::file_size(Path("empty.txt")), 0u);
}

TEST_F(FileSysTest, ReadLinesReadsBackWhatWasWritten)
{
    WriteWholeFile(Path("lines.txt"), "alpha\r\nbeta\ngamma\n");
    vex::StringArray lines;
    // Lines ending in CRLF and in LF are both split; with kLinesKeepEmptyLast the empty text after
    // the final LF counts as a fourth line.
    EXPECT_EQ(fs_->ReadLines(S(Path("lines.txt")), lines, VexFile::kLinesKeepEmptyLast), 4);
    ASSERT_EQ(lines.Count(), 4u);
    EXPECT_STREQ(lines[0].c_str(), "alpha");
    EXPECT_STREQ(lines[2].c_str(), "gamma");
    EXPECT_STREQ(lines[3].c_str(), "");

    // A missing file gives -1 and leaves the array as it was.
    EXPECT_EQ(fs_->ReadLines(S(Path("missing.txt")), lines, 0), -1);
    EXPECT_EQ(lines.Count(), 4u);
}

TEST_F(FileSysTest, OpenedFilesLogListsEachNameOnceIgnoringCase)
{
    const std::string logPath = Path("opened.log");
    WriteWholeFile(logPath, "stale contents\r");
    // Starting the log empties whatever the file held.
    fs_->StartFileLog(S(logPath));
    EXPECT_EQ(ReadWholeFile(logPath), "");

    WriteWholeFile(Path("Photo.JPG"), "x");
    fs_->OpenRead(S(Path("Photo.JPG"))).reset();
    // The returned file is dropped at once; a missing name is still logged because it was asked
    // for.
    fs_->OpenRead(S(Path("missing.png")));             // asked for, so logged
    fs_->OpenRead(S(Path("photo.jpg")));               // the same name in other letters
    fs_->OpenReadWrite(S(Path("Photo.JPG"))).reset();  // only reads are logged
    // Each entry ends with \r; "photo.jpg" is left out as a repeat of "Photo.JPG", and the first
    // spelling seen is the one kept.
    EXPECT_EQ(ReadWholeFile(logPath), Path("Photo.JPG") + "\r" + Path("missing.png") + "\r");

    // A log name without a file logs nothing and makes nothing.
    fs_->SetFileLogName(S(Path("nolog.txt")));
    fs_->OpenRead(S(Path("Photo.JPG"))).reset();
    EXPECT_FALSE(fs::exists(Path("nolog.txt")));
}

TEST_F(FileSysTest, FoldersExistenceRenameAndRemove)
{
    EXPECT_TRUE(fs_->MakeDir(S(Path("sub"))));
    // A second MakeDir on an existing folder fails.
    EXPECT_FALSE(fs_->MakeDir(S(Path("sub"))));
    EXPECT_TRUE(fs_->DirExists(S(Path("sub"))));
    EXPECT_FALSE(fs_->FileExists(S(Path("sub"))));

    WriteWholeFile(Path("a.txt"), "first");
    WriteWholeFile(Path("b.txt"), "second");
    EXPECT_TRUE(fs_->FileExists(S(Path("a.txt"))));
    EXPECT_TRUE(fs_->RenameFile(S(Path("a.txt")), S(Path("b.txt"))));  // replaces b
    EXPECT_EQ(ReadWholeFile(Path("b.txt")), "first");
    EXPECT_FALSE(fs_->FileExists(S(Path("a.txt"))));

    int64_t size = -1;
    EXPECT_TRUE(fs_->GetFileSize(S(Path("b.txt")), size));
    EXPECT_EQ(size, 5);
    EXPECT_FALSE(fs_->GetFileSize(S(Path("a.txt")), size));

    EXPECT_TRUE(fs_->RemoveFile(S(Path("b.txt"))));
    // Removing a name that is already gone fails, and so does renaming it.
    EXPECT_FALSE(fs_->RemoveFile(S(Path("b.txt"))));
    EXPECT_FALSE(fs_->RenameFile(S(Path("a.txt")), S(Path("c.txt"))));
}

TEST_F(FileSysTest, ListDirMatchesThePatternAndSkipsHiddenFiles)
{
    fs::create_directories(dir_.path() / "pictures" / "older");
    for (const char* name :
         {"pictures/a.tif", "pictures/b.jpg", "pictures/.hidden.tif", "pictures/older/c.tif"})
        WriteWholeFile(Path(name), "x");

    // Lists the *.tif pattern under pictures with the given flags, checks that the returned count
    // matches the names added and returns them as a set.
    const auto list = [&](int flags) {
        vex::StringArray names;
        const int count = fs_->ListDir(names, S(Path("pictures/*.tif")), flags);
        EXPECT_EQ(count, static_cast<int>(names.Count()));
        std::set<std::string> found;
        for (uint32_t i = 0; i < names.Count(); ++i)
            found.insert(names[i].c_str());
        return found;
    };
    // Without flags only pictures itself is searched, .hidden.tif is left out for starting with a
    // dot, and names are bare unless kListFullPaths is given.
    EXPECT_EQ(list(0), (std::set<std::string>{"a.tif"}));
    EXPECT_EQ(list(vex::FileSys::kListRecursive), (std::set<std::string>{"a.tif", "c.tif"}));
    EXPECT_EQ(list(vex::FileSys::kListRecursive | vex::FileSys::kListFullPaths),
              (std::set<std::string>{Path("pictures/a.tif"), Path("pictures/older/c.tif")}));

    CapturedLog log;
    vex::StringArray names;
    // A pattern in a missing folder lists nothing and logs nothing.
    EXPECT_EQ(fs_->ListDir(names, S(Path("nowhere/*.tif")), 0), 0);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(FileSysTest, FileTimesInLocalTime)
{
    WriteWholeFile(Path("dated.txt"), "x");
    std::tm when = {};
    when.tm_year = 2020 - 1900;
    when.tm_mon = 1;  // February
    when.tm_mday = 3;
    when.tm_hour = 4;
    when.tm_min = 5;
    when.tm_sec = 6;
    // -1 lets mktime decide daylight saving, so stamp is that local wall time whatever the season.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    utimbuf times{stamp, stamp};
    ASSERT_EQ(utime(Path("dated.txt").c_str(), &times), 0);

    vex::FileTime modified, created, accessed;
    ASSERT_TRUE(fs_->GetFileTimes(S(Path("dated.txt")), &modified, &created, &accessed));
    EXPECT_EQ(modified.year, 2020);
    // tm_mon was set to 1 and month is expected as 1, so FileTime counts months from zero as tm
    // does.
    EXPECT_EQ(modified.month, 1);
    EXPECT_EQ(modified.day, 3);
    EXPECT_EQ(modified.hour, 4);
    EXPECT_EQ(modified.minute, 5);
    EXPECT_EQ(modified.second, 6);
    EXPECT_EQ(accessed.year, 2020);
    EXPECT_GE(created.year, 2024);  // the status changed just now
    // Null out-pointers are accepted and the call still succeeds.
    EXPECT_TRUE(fs_->GetFileTimes(S(Path("dated.txt")), nullptr, nullptr, nullptr));

    CapturedLog log;
    EXPECT_FALSE(fs_->GetFileTimes(S(Path("missing.txt")), &modified, nullptr, nullptr));
    EXPECT_TRUE(log.messages().empty());
}

TEST(FormatFileSize, Table)
{
    const struct {
        uint64_t size;
        const wchar_t* expected;
    } cases[] = {
        {0, L"0 bytes"},
        {1023, L"1023 bytes"},
        {1024, L"1 KB"},
        {1536, L"1.5 KB"},
        {1048575, L"1024 KB"},  // 1023.999 rounds to two decimals
        {1048576, L"1 MB"},
        {uint64_t{5} << 30, L"5 GB"},
        {(uint64_t{1} << 40) + (uint64_t{1} << 38), L"1.25 TB"},
        {uint64_t{1} << 50, L"1024 TB"},
    };
    // Units step by 1024 and at most two decimals are kept, with trailing zeros dropped: 1536 is
    // 1.5 KB, 1048575 is 1023.999 KB, which rounds to 1024 KB without moving up to MB, and 2^50
    // stays 1024 TB with TB as the largest unit.
    for (const auto& c : cases)
        EXPECT_EQ(vex::FormatFileSize(c.size), c.expected) << c.size;
}

TEST(SpecialFolders, ModuleTemporaryAndUnknownKinds)
{
    const wxFileName module = vex::platform::GetModulePath();
    // The module path names a file that exists, and asking for kFolderModule gives the same path.
    EXPECT_TRUE(module.FileExists()) << module.GetFullPath().utf8_string();
    EXPECT_EQ(module.GetFullPath(),
              vex::platform::GetSpecialFolder(vex::platform::kFolderModule).GetFullPath());
    EXPECT_TRUE(vex::platform::GetSpecialFolder(vex::platform::kFolderTemporary).DirExists());
    // Each of these kinds gives a wxFileName that is not OK.
    for (int kind : {1, 2, 4, 7, 9, 42, -1})
        EXPECT_FALSE(vex::platform::GetSpecialFolder(kind).IsOk()) << kind;
}

TEST(SpecialFolders, DocumentsFallBackToHomeAndPreferencesAreMade)
{
    const vex_test::PrivateHome home("config");

    // The documents folder must exist; the preferences folder must be config under the home path
    // and exist once it has been asked for.
    const wxFileName documents = vex::platform::GetSpecialFolder(vex::platform::kFolderDocuments);
    EXPECT_TRUE(documents.DirExists()) << documents.GetPath().utf8_string();
    const wxFileName preferences = vex::platform::GetSpecialFolder(vex::platform::kFolderPreferences);
    EXPECT_EQ(fs::path(preferences.GetPath().utf8_string()), home.path() / "config");
    EXPECT_TRUE(fs::is_directory(home.path() / "config"));
}

}  // namespace
