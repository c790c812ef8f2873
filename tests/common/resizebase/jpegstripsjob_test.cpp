// A JPEG written by a job whose encoder codes strips of rows on several
// threads: the same bytes as with one thread, a run stopped in the middle
// leaves neither the file nor a ".part" behind, and the job's progress runs
// on while the file is finished.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// Notes the job's progress at each of its steps: every row that reached the
// encoder, the closed file before and after it takes the output's name, and
// the end of the job.
class ProgressNotingJob : public TestJob {
public:
    ProgressNotingJob() : TestJob(false) {}

    void OnRowWritten(int row) override
    {
        TestJob::OnRowWritten(row);
        Note("row " + std::to_string(row));
    }
    void Finish() override
    {
        Note("file closed");
        TestJob::Finish();
        Note("file committed");
    }
    void OnFinished() override
    {
        TestJob::OnFinished();
        Note("job ended");
    }

    struct Sample {
        std::string step;
        float progress;
    };
    // Taken on the encoder's thread while the rows come, on the job's after.
    std::vector<Sample> samples;

private:
    void Note(const std::string& step)
    {
        const float progress = GetJobProgress();
        std::lock_guard<std::mutex> lock(m_mutex);
        samples.push_back({step, progress});
    }
    std::mutex m_mutex;
};

}  // namespace

TEST_F(JpegStripsJobTest, TheProgressNeverGoesBackAndIsFullExactlyWhenTheFileIsComplete)
{
    // The metadata is put in by rewriting the finished file, which takes a
    // good part of a big job: the bar must leave it room. Trellis forgets
    // its progress when its run ends, before the file is finished.
    struct Case {
        const char* source;
        bool rewritten;
    };
    const Case cases[] = {{"tagged.jpg", true}, {"plain.bmp", false}};
    trellis::SetRunThreads(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source =
            c.rewritten ? WriteTaggedJpegSource(c.source, 50, 300) : WriteSource(c.source, 50, 300);
        const std::string output = dir.file(std::string("out-") + c.source + ".jpg");
        FilterDoc doc;
        SetUpTrellisDocument(doc, source, output, kWidth, kHeight);
        ProgressNotingJob job;
        job.Start(&doc, nullptr);
        ASSERT_TRUE(job.GetResult());

        const auto& samples = job.samples;
        ASSERT_EQ(samples.size(), size_t(kHeight) + 3);
        for (size_t i = 1; i < samples.size(); ++i)
            ASSERT_GE(samples[i].progress, samples[i - 1].progress)
                << samples[i].step << " after " << samples[i - 1].step;
        EXPECT_GT(samples.front().progress, 0.0f);
        for (size_t i = 0; i + 1 < samples.size(); ++i)
            ASSERT_LT(samples[i].progress, 1.0f) << samples[i].step;
        EXPECT_EQ(samples.back().progress, 1.0f);
        const float lastRow = samples[size_t(kHeight) - 1].progress;
        if (c.rewritten) {
            EXPECT_LE(lastRow, 0.9f) << "no room left for the rewrite";
        }
        for (float reported : job.progress) {
            EXPECT_GE(reported, 0.0f);
            EXPECT_LT(reported, 1.0f);
        }
        job.Shutdown();
    }
}

namespace {

// A job on a worker that waits at a gate once its file is closed, before
// the file takes the output's name.
class HeldAtCloseJob : public TestJob {
public:
    explicit HeldAtCloseJob(Gate& closed) : TestJob(true), m_closed(closed) {}
    void Finish() override
    {
        m_closed.Reach();
        TestJob::Finish();
    }

private:
    Gate& m_closed;
};

}  // namespace

TEST_F(JpegStripsJobTest, WhileTheFileIsFinishedTheProgressMovesOnButStaysShortOfFull)
{
    // The close tells nothing while it works; the bar must neither stand
    // still through it nor show the end before the file is there.
    const std::string source = WriteTaggedJpegSource("tagged.jpg", 50, 300);
    const std::string output = dir.file("out.jpg");
    FilterDoc doc;
    SetUpTrellisDocument(doc, source, output, kWidth, kHeight);
    Gate closed;
    HeldAtCloseJob job(closed);
    job.Start(&doc, nullptr);
    closed.WaitUntilReached();

    // Held as long again as the job took until its close, by its own clock:
    // longer than the close was expected to take.
    std::vector<float> seen{job.GetJobProgress()};
    const long heldAt = job.GetElapsedMs();
    // A generous bound for a clock or a close that never moves, not a pace.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((seen.back() <= seen.front() || job.GetElapsedMs() < 2 * heldAt + 1) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
        seen.push_back(job.GetJobProgress());
    }
    closed.Open();
    job.Wait();

    EXPECT_GT(seen.back(), seen.front()) << "the progress stood still while the file was finished";
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]);
    EXPECT_LT(seen.back(), 1.0f);
    EXPECT_TRUE(job.GetResult());
    EXPECT_EQ(job.GetJobProgress(), 1.0f);
    job.Shutdown();
}
