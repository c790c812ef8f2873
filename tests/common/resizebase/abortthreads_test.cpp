// A Trellis job aborted in the middle of its rows, at several thread counts:
// it fails, leaves no ".part" file and no thread of its own running, and its
// progress never goes backwards on the way. (That the engine stops within a
// row is the engine tests' business.)
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "common/trellis/trellisthreads.h"
#include "jobs_test_support.h"

using namespace jobtest;

namespace {

// Threads of this process.
int ThreadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

// Has the task library start every thread it will ever have: a run may
// leave some unstarted that a later run starts, which are the library's,
// not the run's. Each thread takes one task that waits until all have one.
void StartEveryTaskThread()
{
    const int threads = int(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
    std::atomic<int> arrived{0};
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            0, threads,
            [&](int) {
                ++arrived;
                // Idle threads come at once; the bound only keeps a fault
                // from hanging the test.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (arrived.load() < threads && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::yield();
            },
            tbb::simple_partitioner());
    });
}

// A file job that says "stop" at its n-th abort test (the engine asks once
// per row) and records the method's progress at every test.
class AbortingJob : public TestJob {
public:
    explicit AbortingJob(int abortAtTest) : TestJob(false), m_abortAtTest(abortAtTest) {}

    bool ShouldAbort() override
    {
        if (m_clone) {
            done.push_back(m_clone->GetProgress());
            rowsDone.push_back(m_clone->GetOutputProgress());
        }
        return ++tests >= m_abortAtTest;
    }

    int tests = 0;
    std::vector<float> done;
    std::vector<float> rowsDone;

private:
    int m_abortAtTest;
};

class AbortThreadsTest : public JobTest {
protected:
    void TearDown() override
    {
        trellis::SetRunThreads(0);
        JobTest::TearDown();
    }

    // Enlarges a 60 x 40 picture four times with the default preset,
    // stopping at abort test abortAt (never, when it is beyond the rows).
    void Run(AbortingJob& job, const std::string& output)
    {
        const std::string source = WriteSource("source.bmp", 60, 40);
        FilterDoc doc;
        ASSERT_TRUE(doc.OpenImage(Wx(source), wxString()));
        doc.SetOutputPath(wxFileName(Wx(output)));
        doc.SetOutputFormat(Wx(fs::path(output).extension().string()));
        doc.SetExistsPolicy(kExistsOverwrite);
        doc.SetWidth(240, vex::kUnitPixels);
        doc.SetHeight(160, vex::kUnitPixels);
        std::unique_ptr<Filter> method = CreateMethod(-1);
        ASSERT_TRUE(method);
        doc.SetMethod(*method);
        job.Start(&doc, nullptr);
        job.Shutdown();
    }
};

TEST_F(AbortThreadsTest, StopsWithinARowAndCleansUpOnEveryThreadCount)
{
    // A complete run first brings up the task library's own threads, which
    // stay for later runs, and then the rest of them; after that no run may
    // leave a thread behind.
    trellis::SetRunThreads(8);
    AbortingJob warmUp(1 << 30);
    Run(warmUp, dir.file("whole.jpg"));
    ASSERT_TRUE(warmUp.GetResult());
    StartEveryTaskThread();
    const int threadsAtRest = ThreadCount();

    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        trellis::SetRunThreads(threads);
        const std::string output = dir.file("aborted" + std::to_string(threads) + ".jpg");
        AbortingJob job(40);
        Run(job, output);
        EXPECT_FALSE(job.GetResult());
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        EXPECT_LE(ThreadCount(), threadsAtRest);
        for (std::size_t i = 1; i < job.done.size(); ++i) {
            EXPECT_GE(job.done[i], job.done[i - 1]) << "test " << i;
            EXPECT_GE(job.rowsDone[i], job.rowsDone[i - 1]) << "test " << i;
        }
    }
}

}  // namespace
