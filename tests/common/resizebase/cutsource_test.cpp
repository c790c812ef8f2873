// A TIFF source that another program cuts short or writes over in place
// while the job reads its rows (the file is copied over, a download starts
// again, an editor saves into it): the job fails and says why, the older
// output stays, and no ".part" file is left. Reading the file through a
// memory map would end the program with SIGBUS instead; bytes written over
// it leave no error in the codec at all, only a picture partly of each
// version.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "jobs_test_support.h"
#include "vex/veximage.h"

using namespace jobtest;

namespace {

constexpr int kSourceWidth = 256;
constexpr int kSourceHeight = 400;

// What the other program does to the file.
enum class Change {
    kCutToAThird,
    kCutToNothing,
    kWrittenOver,  // bytes in the middle, the size kept, another time
};

// Where and what the decoder below does to its own file.
struct ChangePlan {
    std::string path;
    int afterRow = -1;
    Change change = Change::kCutToAThird;
    std::atomic<int> changes{0};
};

ChangePlan& Plan()
{
    static ChangePlan plan;
    return plan;
}

// Writes bytes over the middle third of the file in place and gives it
// another modification time, as a program that saves into the file does.
// The time is set rather than left to the write: a write within the same
// tick of the file system's clock would leave it as it was.
bool WriteOverInPlace(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::vector<char> noise(static_cast<size_t>(status.st_size / 3), '\x5a');
    const bool written = ::pwrite(fd, noise.data(), noise.size(), status.st_size / 3) ==
                         static_cast<ssize_t>(noise.size());
    ::close(fd);
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    times[1].tv_sec += 7;
    return written && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool ChangeTheFile()
{
    const ChangePlan& plan = Plan();
    switch (plan.change) {
    case Change::kCutToAThird:
        return ::truncate(plan.path.c_str(), static_cast<off_t>(fs::file_size(plan.path) / 3)) == 0;
    case Change::kCutToNothing:
        return ::truncate(plan.path.c_str(), 0) == 0;
    case Change::kWrittenOver:
        return WriteOverInPlace(plan.path);
    }
    return false;
}

// The TIFF decoder, changing its file once row `afterRow` has been read:
// the change comes exactly while the job is reading rows (or right after
// the last one), on whichever thread decodes them.
class CuttingTifDecoder : public TifDecoder {
public:
    static constexpr const char* kExtension = "tif";

    bool ReadRow(int32_t y, LineBuffer& line) override
    {
        const bool ok = TifDecoder::ReadRow(y, line);
        if (y == Plan().afterRow && ChangeTheFile())
            ++Plan().changes;
        return ok;
    }
};

class CutSourceTest : public JobTest {
protected:
    static void SetUpTestSuite()
    {
        sourcetest::RegisterDecoderFirst<CuttingTifDecoder>();
        JobTest::SetUpTestSuite();
    }
};

TEST_F(CutSourceTest, ASourceCutOrWrittenOverWhileItsRowsAreReadFailsTheJobAndKeepsTheOlderOutput)
{
    // How the job has the source's pixels.
    enum class Reader {
        kWholeImage,      // one block, decoded beside the job's run
        kSeparateRows,    // one row at a time, as for a huge source, before the run
        kImageInMemory,   // the job renders into memory (the preview), decoding first
    };
    constexpr int kQuarter = kSourceHeight / 4;
    constexpr int kLastRow = kSourceHeight - 1;
    struct Case {
        const char* what;
        bool threaded;
        Reader reader;
        Change change;
        int afterRow;
    };
    const Case cases[] = {
        {"in the caller, cut to a third", false, Reader::kWholeImage, Change::kCutToAThird, kQuarter},
        {"on a worker, cut to a third", true, Reader::kWholeImage, Change::kCutToAThird, kQuarter},
        {"on a worker, cut to nothing", true, Reader::kWholeImage, Change::kCutToNothing, kQuarter},
        {"in the caller, written over", false, Reader::kWholeImage, Change::kWrittenOver, kQuarter},
        {"on a worker, written over after the last row", true, Reader::kWholeImage, Change::kWrittenOver,
         kLastRow},
        {"in the caller, written over after the last row", false, Reader::kWholeImage, Change::kWrittenOver,
         kLastRow},
        {"read as separate rows, written over after the last row", true, Reader::kSeparateRows,
         Change::kWrittenOver, kLastRow},
        {"into an image in memory, written over after the last row", false, Reader::kImageInMemory,
         Change::kWrittenOver, kLastRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleasePixelCaches();
        ResetFakeControl();
        const std::string source = dir.file("source.tif");
        sourcetest::WriteGreyTiff(source, kSourceWidth, kSourceHeight, 8,
                                  [](int x, int y) { return static_cast<unsigned>(x * 7 + y * 3); });
        const std::string output = dir.file("out.bmp");
        WriteText(output, "the older file");
        Plan().path = source;
        Plan().afterRow = c.afterRow;
        Plan().change = c.change;
        Plan().changes = 0;

        FilterDoc doc;
        SetUpDocument(doc, source, output, 2 * kSourceWidth, 2 * kSourceHeight);
        doc.SetExistsPolicy(kExistsOverwrite);
        if (c.reader == Reader::kSeparateRows)
            doc.GetSourceImage().SetImageCache(&GetLineImageCache());
        TestJob job(c.threaded);
        vex::VexImage target(2 * kSourceWidth, 2 * kSourceHeight, vex::PixelFormat(vex::kPixelBGR8));
        if (c.reader == Reader::kImageInMemory) {
            job.SetTargetImage(&target);
            job.SetSourceRect(vex::FloatRect{0.0f, 0.0f, float(kSourceWidth), float(kSourceHeight)});
            job.SetDestRect(vex::IntRect{0, 0, 2 * kSourceWidth, 2 * kSourceHeight});
        }
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        job.Wait();
        wxLog::FlushActive();  // what the worker logged

        EXPECT_EQ(Plan().changes, 1) << "the file was changed while its rows were read";
        EXPECT_FALSE(job.GetResult());
        const wchar_t* reason = c.change == Change::kWrittenOver ? L"The file has changed since it was opened"
                                                                 : L"The end of the file is missing.";
        EXPECT_EQ(log.errors.size(), 1u);
        for (const wxString& error : log.errors)
            EXPECT_TRUE(error.EndsWith(L"Could not open file '" + Wx(source) + L"'.\n" + reason)) << error;
        EXPECT_TRUE(ReadAll(output) == "the older file") << "the older output stays";
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

}  // namespace
