// A program whose file job is ended by SIGTERM, SIGINT or SIGHUP while it
// writes (the user logs out, presses Ctrl+C, another program stops it): the
// job's ".part" file goes with it, the older output stays, and the program
// still ends by that signal, also when the signal comes the instant a file
// was made. A signal that was ignored when the program started (as under
// nohup) stays ignored, and the job finishes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "child_process.h"
#include "imagecodec/jpeg_test_support.h"
#include "jobs_test_support.h"

using namespace jobtest;

namespace {

#ifdef KILLED_JOB_CHILD
const std::string kChild = KILLED_JOB_CHILD;
#else
const std::string kChild;
#endif

// Sets a signal's action in this process, for the programs it starts, until
// it goes away.
class ScopedSignalAction {
public:
    ScopedSignalAction(int signal, void (*handler)(int)) : signal_(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal_, &action, &previous_);
    }
    ~ScopedSignalAction() { sigaction(signal_, &previous_, nullptr); }
    ScopedSignalAction(const ScopedSignalAction&) = delete;
    ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
};

class KilledJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kChild.empty())
            GTEST_SKIP() << "the child program is not built";
        sourcetest::WriteBmp24(source, 40, 30, sourcetest::UniqueColour);
        WriteText(output, "the older file");
    }

    // Starts the child and waits until its job is writing rows.
    void StartWriting(ChildProcess& child)
    {
        ASSERT_TRUE(child.Started());
        std::string line;
        ASSERT_TRUE(child.ReadLine(line)) << child.ReadAllOutput();
        ASSERT_EQ(line, "writing");
        ASSERT_EQ(PartFiles(dir.path()), std::vector<std::string>{"out.bmp.part"});
    }

    testing_support::TempDir dir;
    const std::string source = dir.file("source.bmp");
    const std::string output = dir.file("out.bmp");
};

TEST_F(KilledJobTest, ASignalThatEndsTheProgramTakesThePartFileWithIt)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ChildProcess child(kChild, {source, output});
        StartWriting(child);

        child.Signal(signal);
        int status = 0;
        ASSERT_TRUE(child.WaitForExit(status)) << "the program did not end";

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "ended by the signal itself: " << status;
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        EXPECT_EQ(ReadAll(output), "the older file");
    }
}

TEST_F(KilledJobTest, ASignalTheInstantAFileIsMadeTakesThatFileWithIt)
{
    // The ".part" file, and the temporary file of the JPEG's metadata, are
    // removed even when the signal comes before they could be noted down:
    // whichever thread takes the signal.
    const std::string jpegSource = dir.file("photo.jpg");
    jpeg_test::WriteFile(jpegSource, jpeg_test::WithMetadata(jpeg_test::MakeJpeg(jpeg_test::JpegSpec{}),
                                                             jpeg_test::AddSampleMetadata));
    const std::string jpegOutput = dir.file("out.jpg");
    const struct {
        const char* file;
        const char* thread;
    } cases[] = {
        {"part", "thread"},
        {"part", "other-thread"},
        {"temporary", "thread"},
        {"temporary", "other-thread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.thread);
        WriteText(jpegOutput, "the older file");
        ChildProcess child(kChild, {jpegSource, jpegOutput, c.file, c.thread});
        ASSERT_TRUE(child.Started());

        int status = 0;
        ASSERT_TRUE(child.WaitForExit(status)) << "the program did not end";

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << "ended by the signal itself: " << status << ": " << child.ReadAllOutput();
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"out.bmp", "out.jpg", "photo.jpg", "source.bmp"}));
        EXPECT_EQ(ReadAll(jpegOutput), "the older file");
    }
}

TEST_F(KilledJobTest, AnIgnoredHangupLeavesTheJobToFinish)
{
    const ScopedSignalAction ignored(SIGHUP, SIG_IGN);
    ChildProcess child(kChild, {source, output});
    StartWriting(child);

    child.Signal(SIGHUP);  // dropped at once: the child ignores it
    child.CloseInput();
    int status = 0;
    ASSERT_TRUE(child.WaitForExit(status)) << "the program did not end";

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << child.ReadAllOutput();
    EXPECT_TRUE(PartFiles(dir.path()).empty());
    EXPECT_NE(ReadAll(output), "the older file");
}

}  // namespace
