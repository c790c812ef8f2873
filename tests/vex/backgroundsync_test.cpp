// Flushing a file being written on a thread of its own: when flushes start,
// that they never pile up, that Finish waits for the one running, and that
// a failed flush is not lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "private_home.h"
#include "support/test_helpers.h"
#include "vex/backgroundsync.h"
#include "vex/filesys.h"
#include "vex/wxvexfile.h"

namespace {

using vex::BackgroundSync;
constexpr std::int64_t kEnough = BackgroundSync::kFlushBytes;

TEST(BackgroundSync, SmallFilesAreNeverFlushedAndStartNoThread)
{
    int calls = 0;
    BackgroundSync sync([&] { return ++calls, 0; });
    sync.Written(kEnough - 1);
    sync.Written(0);
    sync.Written(-5);
    EXPECT_EQ(sync.Finish(), 0);
    EXPECT_EQ(sync.FlushesStarted(), 0);
    EXPECT_EQ(calls, 0);
}

TEST(BackgroundSync, FlushesOnceEnoughHasComeSinceTheLast)
{
    std::promise<void> firstDone;
    std::promise<void> secondDone;
    int calls = 0;
    BackgroundSync sync([&] {
        ++calls;
        (calls == 1 ? firstDone : secondDone).set_value();
        return 0;
    });
    // Many small writes add up.
    for (int i = 0; i < 4; ++i)
        sync.Written(kEnough / 4);
    firstDone.get_future().wait();
    sync.Written(kEnough / 2);
    EXPECT_EQ(sync.FlushesStarted(), 1);
    sync.Written(kEnough / 2);
    secondDone.get_future().wait();
    EXPECT_EQ(sync.Finish(), 0);
    EXPECT_EQ(calls, 2);
}

TEST(BackgroundSync, RequestsDuringAFlushWaitAsOneAndFinishWaitsForTheRunningFlush)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int calls = 0;
    bool finishedFlush = false;
    BackgroundSync sync([&] {
        if (++calls == 1) {
            entered.set_value();
            released.wait();
        }
        finishedFlush = true;
        return 0;
    });
    sync.Written(kEnough);
    entered.get_future().wait();
    // Three more requests while the first flush runs.
    for (int i = 0; i < 3; ++i)
        sync.Written(kEnough);
    auto finished = std::async(std::launch::async, [&] { return sync.Finish(); });
    EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(finished.get(), 0);
    EXPECT_TRUE(finishedFlush);
    // The waiting request is dropped at Finish: the file's own sync comes next.
    EXPECT_EQ(calls, 1);
    // Nothing starts after Finish.
    sync.Written(kEnough);
    EXPECT_EQ(sync.Finish(), 0);
    EXPECT_EQ(calls, 1);
}

TEST(BackgroundSync, TheFirstFailedFlushIsKeptForFinish)
{
    const std::vector<int> results = {0, EIO, ENOSPC, 0};
    std::vector<std::promise<void>> done(results.size());
    std::size_t call = 0;
    BackgroundSync sync([&] {
        const int result = results[call];
        done[call++].set_value();
        return result;
    });
    for (std::size_t i = 0; i < results.size(); ++i) {
        sync.Written(kEnough);
        done[i].get_future().wait();
    }
    EXPECT_EQ(sync.Finish(), EIO);
}

// A file written through the file system in many pieces, with flushes on
// the way, reads back whole.
TEST(BackgroundSync, ABigFileWrittenWhileItIsFlushedReadsBackWhole)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("big.bin");
    std::unique_ptr<vex::FileSys> fs = vex::NewFileSys();
    int error = 0;
    vex::VexFilePtr file =
        fs->CreateNewFile(vex::string(path.c_str()), 0, 0, &error, vex::FileSys::kDefaultPermissions);
    ASSERT_NE(file, nullptr) << error;
    std::string expected;
    std::string piece(65536, '\0');
    for (int i = 0; i < int(3 * kEnough / 65536) + 3; ++i) {
        for (std::size_t j = 0; j < piece.size(); ++j)
            piece[j] = char((i * 31 + int(j)) & 0xFF);
        ASSERT_EQ(file->Write(piece.data(), std::int64_t(piece.size())), std::int64_t(piece.size()));
        expected += piece;
    }
    EXPECT_TRUE(file->FinishWriting());
    EXPECT_EQ(file->GetError(), 0);
    file.reset();
    EXPECT_EQ(vex_test::ReadWholeFile(path), expected);
}

}  // namespace
