// Jobs that render into memory (as the preview does) and the job's progress,
// stop and life-cycle operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "common/method/previewcache.h"
#include "imagecodec/linebuffer.h"
#include "jobs_test_support.h"
#include "vex/veximage.h"

using namespace jobtest;

namespace {

// Renders the whole document into an image in memory, each output row into
// its own image row, through the preview cache.
class MemoryJob : public ResizeBase {
public:
    explicit MemoryJob(vex::VexImage& target) : ResizeBase(false, false), m_target(target)
    {
        SetTargetImage(&target);
    }
    LineBuffer* GetLineBuffer(int row) override
    {
        m_row.Init(m_target.GetWidth(), m_target.GetFormat(), m_target.GetRow(row));
        return &m_row;
    }
    void Finish() override {}
    bool UsesPreviewCache() override { return true; }
    void OnRestart() override { ++restarts; }
    bool OnProgress(float done, float) override
    {
        progress.push_back(done);
        return false;
    }
    void OnStop() override {}
    void OnFinished() override {}

    int restarts = 0;
    std::vector<float> progress;

private:
    vex::VexImage& m_target;
    LineBuffer m_row;
};

class ResizeBaseTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        source = WriteSource("source.bmp", 10, 6);
        ASSERT_TRUE(doc.OpenImage(Wx(source), wxString()));
        std::unique_ptr<Filter> method = CreateMethod(-1);
        ASSERT_TRUE(method);
        doc.SetMethod(*method);
    }

    // Renders the whole source 3 times enlarged into a new image.
    std::unique_ptr<vex::VexImage> Render(MemoryJob*& jobOut, std::unique_ptr<MemoryJob>& holder)
    {
        auto image = std::make_unique<vex::VexImage>(30, 18, vex::PixelFormat(vex::kPixelBGR8));
        holder = std::make_unique<MemoryJob>(*image);
        jobOut = holder.get();
        holder->SetSourceRect(vex::FloatRect{0, 0, 10, 6});
        holder->SetDestRect(vex::IntRect{0, 0, 30, 18});
        holder->Restart();
        holder->Start(&doc, nullptr);
        return image;
    }

    std::string source;
    FilterDoc doc;
};

}  // namespace

TEST_F(ResizeBaseTest, RendersIntoMemoryAndReusesTheCachedRegion)
{
    MemoryJob* job = nullptr;
    std::unique_ptr<MemoryJob> holder;
    std::unique_ptr<vex::VexImage> first = Render(job, holder);
    ASSERT_TRUE(job->GetResult());
    EXPECT_EQ(job->restarts, 1);
    const int cached = GetPreviewCache()->GetCount();
    EXPECT_GE(cached, 1);

    // The source's top-left pixel colour shows in the top-left of the output.
    const uint32_t corner = sourcetest::UniqueColour(0, 0);
    const uint32_t out = first->GetPixelARGB(0, 0) & 0xFFFFFF;
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((out >> shift) & 0xFF), int((corner >> shift) & 0xFF), 48) << "shift " << shift;

    std::unique_ptr<MemoryJob> secondHolder;
    std::unique_ptr<vex::VexImage> second = Render(job, secondHolder);
    ASSERT_TRUE(job->GetResult());
    EXPECT_EQ(GetPreviewCache()->GetCount(), cached) << "the same region is not stored twice";
    for (int y = 0; y < 18; ++y)
        ASSERT_EQ(std::memcmp(first->GetRow(y), second->GetRow(y), 30 * 3), 0) << "row " << y;
}

TEST_F(ResizeBaseTest, SynchronousJobReportsProgressFromItsAbortTest)
{
    // A stand-in method that waits a moment before its first row, so the
    // clock has moved when the job first asks whether to stop.
    doc.SetMethod(FakeMethod());
    FakeControl().beforeRow = [](int row, ResizeBase*) {
        if (row == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    MemoryJob* job = nullptr;
    std::unique_ptr<MemoryJob> holder;
    Render(job, holder);
    EXPECT_TRUE(job->GetResult());
    ASSERT_FALSE(job->progress.empty());
    for (float done : job->progress) {
        EXPECT_GE(done, 0.0f);
        EXPECT_LE(done, 1.0f);
    }
}

TEST_F(ResizeBaseTest, StoppingIsIdempotentAndDestroyEndsTheJob)
{
    MemoryJob* job = nullptr;
    std::unique_ptr<MemoryJob> holder;
    Render(job, holder);
    ASSERT_TRUE(job->GetResult());
    job->Abort();
    job->Abort();
    job->Shutdown();
    job->Shutdown();
    EXPECT_TRUE(job->GetResult()) << "the rendering was complete before the stop";
    EXPECT_FALSE(job->IsRunning());

    // A job made with new ends its own life.
    vex::VexImage image(8, 8, vex::kPixelBGR8);
    auto* loose = new MemoryJob(image);
    loose->Destroy();
}

namespace {

// Asks for a progress report at every abort test, and checks at each report
// that every row counted as written holds output pixels: the target starts
// filled with a value the resampled source never gives a whole row of.
class RowCheckingJob : public MemoryJob {
public:
    static constexpr uint8_t kUnwritten = 0xA5;

    explicit RowCheckingJob(vex::VexImage& target) : MemoryJob(target), m_image(target)
    {
        for (int y = 0; y < target.GetHeight(); ++y)
            std::memset(target.GetRow(y), kUnwritten, size_t(target.GetBytesPerLine()));
    }
    bool ShouldAbort() override
    {
        ReportProgress();
        return false;
    }
    bool OnProgress(float done, float rowsDone) override
    {
        const int rows = int(rowsDone * float(m_image.GetHeight()) + 0.5f);
        maxRowsReported = std::max(maxRowsReported, rows);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* row = m_image.GetRow(y);
            const size_t bytes = size_t(m_image.GetBytesPerLine());
            if (std::all_of(row, row + bytes, [](uint8_t b) { return b == kUnwritten; }))
                ++unwrittenRowsReported;
        }
        return MemoryJob::OnProgress(done, rowsDone);
    }

    int maxRowsReported = 0;
    int unwrittenRowsReported = 0;

private:
    vex::VexImage& m_image;
};

}  // namespace

TEST_F(ResizeBaseTest, ReportedRowsAreRowsWrittenIntoTheOutput)
{
    // The default preset sharpens, and the unsharp mask hands rows on some
    // rows after the engine made them.
    for (int run = 0; run < 2; ++run) {  // the second run restores rows from the preview cache
        vex::VexImage image(30, 18, vex::PixelFormat(vex::kPixelBGR8));
        RowCheckingJob job(image);
        job.SetSourceRect(vex::FloatRect{0, 0, 10, 6});
        job.SetDestRect(vex::IntRect{0, 0, 30, 18});
        job.Restart();
        job.Start(&doc, nullptr);
        ASSERT_TRUE(job.GetResult()) << "run " << run;
        EXPECT_EQ(job.unwrittenRowsReported, 0) << "run " << run;
        EXPECT_EQ(job.GetRowsWritten(), 18) << "run " << run;
        if (run == 0) {
            EXPECT_GT(job.maxRowsReported, 0) << "progress was reported while rows were written";
        }
    }
}
