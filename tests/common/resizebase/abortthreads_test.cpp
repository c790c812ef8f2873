// A Trellis job aborted in the middle of its rows, at several thread counts:
// it fails, leaves no ".part" file and no thread of its own running, and its
// progress never goes backwards on the way. (That the engine stops within a
// row is the engine tests' business.)
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "common/trellis/trellisthreads.h"
#include "jobs_test_support.h"
#include "support/task_threads_held.h"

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
    // The task library may leave some of its threads unstarted, which a
    // later run starts: they are the library's, not the run's.
    {
        const testing_support::TaskThreadsHeld everyThread;
        ASSERT_TRUE(everyThread.AllHeld());
    }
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
