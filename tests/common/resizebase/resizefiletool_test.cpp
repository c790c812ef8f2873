// The resize_file tool refuses what cannot work before its job starts: an
// output name that is a folder, a source that is no regular file, a size
// that the limit of 30000 pixels a side would change, a name or a path
// longer than the file system takes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>

#include "child_process.h"
#include "jobs_test_support.h"

using namespace jobtest;

namespace {

#ifdef RESIZE_FILE_TOOL
const std::string kTool = RESIZE_FILE_TOOL;
#else
const std::string kTool;
#endif

struct ToolRun {
    int status = 0;
    std::string output;
};

// Runs the tool to its end (a tool that hangs fails the test).
ToolRun RunTool(const std::vector<std::string>& arguments)
{
    ToolRun run;
    ChildProcess tool(kTool, arguments);
    EXPECT_TRUE(tool.Started());
    run.output = tool.ReadAllOutput();
    EXPECT_TRUE(tool.WaitForExit(run.status)) << "resize_file did not end";
    return run;
}

class ResizeFileToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kTool.empty())
            GTEST_SKIP() << "resize_file is not built";
    }
    testing_support::TempDir dir;
};

TEST_F(ResizeFileToolTest, AFolderAsTheOutputIsRefusedBeforeTheInputIsRead)
{
    const std::string folder = dir.file("out.bmp");
    fs::create_directory(folder);
    // The input does not even exist: the folder is found first.
    const ToolRun run = RunTool({dir.file("missing.bmp"), folder, "--width", "40"});

    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
    EXPECT_NE(run.output.find("\"" + folder + "\" is a folder"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(ResizeFileToolTest, ANamedPipeAsTheInputIsRefusedWithoutWaitingForAWriter)
{
    const std::string pipe = dir.file("in.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const ToolRun run = RunTool({pipe, dir.file("out.bmp"), "--width", "40"});

    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_NE(run.output.find("This is not a regular file"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir.file("out.bmp")));
}

TEST_F(ResizeFileToolTest, AWidthWhoseFollowingHeightPassesTheLimitIsRefused)
{
    // However narrow the output, a 1 x 100000 picture keeps its shape only
    // 100000 times as tall: at width 1 the limit would cut the height as
    // surely as at width 3.
    const std::string source = dir.file("tall.bmp");
    sourcetest::WriteBmp24(source, 1, 100000, sourcetest::UniqueColour);
    const struct {
        const char* width;
        const char* wanted;
    } cases[] = {{"1", "1 x 100000"}, {"3", "3 x 300000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string output = dir.file(std::string("out") + c.width + ".bmp");
        const ToolRun run = RunTool({source, output, "--width", c.width});

        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
        EXPECT_NE(run.output.find(std::string("the output would be ") + c.wanted +
                                  ": each side must stay within 1 to 30000 pixels"),
                  std::string::npos)
            << run.output;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

TEST_F(ResizeFileToolTest, ANameOrPathTooLongIsRefusedBeforeTheJob)
{
    const std::string source = dir.file("in.bmp");
    sourcetest::WriteBmp24(source, 4, 4, sourcetest::UniqueColour);
    // A path of PATH_MAX bytes made of short names, each of which the file
    // system would take.
    std::string longPath = dir.path().string();
    while (longPath.size() + 16 < PATH_MAX)
        longPath += "/folder";
    longPath += "/" + std::string(PATH_MAX - 5 - longPath.size(), 'p') + ".bmp";
    const std::string longName = dir.file(std::string(NAME_MAX + 1 - 4, 'n') + ".bmp");
    for (const std::string& output : {longName, longPath}) {
        SCOPED_TRACE(output.size());
        const ToolRun run = RunTool({source, output, "--width", "8"});

        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
        EXPECT_NE(run.output.find("the name \"" + output + "\" is too long for the file system"), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("wall time"), std::string::npos) << "the job ran first:\n" << run.output;
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

}  // namespace
