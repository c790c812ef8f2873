// A TIFF source that another program cuts short while the job reads its rows
// (the file is copied over, or a download starts again): the job fails and
// says why, the older output stays, and no ".part" file is left. Reading the
// file through a memory map would end the program with SIGBUS instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

#include "jobs_test_support.h"

using namespace jobtest;

namespace {

constexpr int kSourceWidth = 256;
constexpr int kSourceHeight = 400;

// Where and how much the decoder below cuts its own file.
struct CutPlan {
    std::string path;
    int afterRow = -1;
    off_t newSize = 0;
    std::atomic<int> cuts{0};
};

CutPlan& Plan()
{
    static CutPlan plan;
    return plan;
}

// The TIFF decoder, cutting its file once row `afterRow` has been read: the
// cut comes exactly while the job is reading rows, on whichever thread
// decodes them.
class CuttingTifDecoder : public TifDecoder {
public:
    static constexpr const char* kExtension = "tif";

    bool ReadRow(int32_t y, LineBuffer& line) override
    {
        const bool ok = TifDecoder::ReadRow(y, line);
        if (y == Plan().afterRow && ::truncate(Plan().path.c_str(), Plan().newSize) == 0)
            ++Plan().cuts;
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

TEST_F(CutSourceTest, ASourceCutWhileItsRowsAreReadFailsTheJobAndKeepsTheOlderOutput)
{
    struct Case {
        const char* what;
        bool threaded;
        bool toNothing;
    };
    const Case cases[] = {
        {"in the caller, cut to a third", false, false},
        {"on a worker, cut to a third", true, false},
        {"on a worker, cut to nothing", true, true},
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
        Plan().afterRow = kSourceHeight / 4;
        Plan().newSize = c.toNothing ? 0 : static_cast<off_t>(fs::file_size(source) / 3);
        Plan().cuts = 0;

        FilterDoc doc;
        SetUpDocument(doc, source, output, 2 * kSourceWidth, 2 * kSourceHeight);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(c.threaded);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        job.Wait();
        wxLog::FlushActive();  // what the worker logged

        EXPECT_EQ(Plan().cuts, 1) << "the file was cut while its rows were read";
        EXPECT_FALSE(job.GetResult());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(log.errors[0].EndsWith(L"Could not open file '" + Wx(source) +
                                           L"'.\nThe end of the file is missing."))
            << log.errors[0];
        EXPECT_EQ(ReadAll(output), "the older file");
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

}  // namespace
