// A JPEG written by a job whose encoder codes strips of rows on several
// threads: the same bytes as with one thread, and a run stopped in the
// middle leaves neither the file nor a ".part" behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/trellis/trellisthreads.h"
#include "jobs_test_support.h"

using namespace jobtest;

namespace {

class JpegStripsJobTest : public JobTest {
protected:
    void TearDown() override
    {
        trellis::SetRunThreads(0);
        JobTest::TearDown();
    }

    // Tall enough for several strips of the size the encoder picks.
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 1200;
};

TEST_F(JpegStripsJobTest, ManyThreadsWriteTheBytesOfOne)
{
    const std::string source = WriteSource("source.bmp", 50, 300);
    std::string single;
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        trellis::SetRunThreads(threads);
        const std::string output = dir.file("out" + std::to_string(threads) + ".jpg");
        FilterDoc doc;
        SetUpDocument(doc, source, output, kWidth, kHeight);
        TestJob job(false);
        job.Start(&doc, nullptr);
        ASSERT_TRUE(job.GetResult());
        const std::string bytes = ReadAll(output);
        if (threads == 1)
            single = bytes;
        else
            EXPECT_TRUE(bytes == single);
    }
}

TEST_F(JpegStripsJobTest, ARunStoppedInTheMiddleLeavesNoFile)
{
    const std::string source = WriteSource("source.bmp", 50, 300);
    const std::function<void()> stops[] = {
        [] {
            FakeControl().beforeRow = [](int row, ResizeBase* job) {
                if (row == kHeight / 2)
                    job->Abort();
            };
        },
        [] { FakeControl().stopAfter = kHeight - 1; },
    };
    trellis::SetRunThreads(8);
    for (const auto& stop : stops) {
        ResetFakeControl();
        stop();
        const std::string output = dir.file("stopped.jpg");
        FilterDoc doc;
        SetUpDocument(doc, source, output, kWidth, kHeight);
        TestJob job(false);
        job.Start(&doc, nullptr);
        EXPECT_FALSE(job.GetResult());
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

}  // namespace
