// Mappings of files that another program cuts short while they are mapped:
// the lost pages read as zeros instead of ending the program with SIGBUS, and
// the mapping says so. A SIGBUS outside every guarded mapping still ends the
// program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/test_helpers.h"
#include "vex/platform/guardedmapping.h"

namespace {

using vex::platform::GuardedMapping;

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// A file of `pages` pages, each filled with the letter 'a' + its number.
std::string WritePages(const testing_support::TempDir& dir, const std::string& name, size_t pages)
{
    const std::string path = dir.file(name);
    std::ofstream out(path, std::ios::binary);
    for (size_t p = 0; p < pages; ++p)
        out << std::string(kPage, static_cast<char>('a' + p));
    return path;
}

// Reads every byte, so that every page of the mapping is touched.
std::string ReadAll(const GuardedMapping& mapping)
{
    const auto* bytes = static_cast<const volatile char*>(mapping.Data());
    std::string copy(mapping.Length(), '\0');
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = bytes[i];
    return copy;
}

TEST(GuardedMapping, PagesCutOffTheFileReadAsZerosAndTheMappingSaysSo)
{
    testing_support::TempDir dir;
    const std::string path = WritePages(dir, "cut.bin", 4);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        GuardedMapping mapping(fd, 4 * kPage);
        ASSERT_TRUE(mapping.IsValid());
        EXPECT_EQ(static_cast<const char*>(mapping.Data())[0], 'a');
        EXPECT_FALSE(mapping.WasCut());

        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kPage + 10)), 0);
        const std::string seen = ReadAll(mapping);

        EXPECT_EQ(seen.substr(0, kPage), std::string(kPage, 'a'));
        EXPECT_EQ(seen.substr(kPage, 10), std::string(10, 'b'));
        EXPECT_EQ(seen.substr(kPage + 10), std::string(3 * kPage - 10, '\0'));
        EXPECT_TRUE(mapping.WasCut());
    }
    // The next mapping starts afresh.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(2 * kPage)), 0);
    GuardedMapping again(fd, 2 * kPage);
    ASSERT_TRUE(again.IsValid());
    EXPECT_EQ(ReadAll(again).substr(0, kPage), std::string(kPage, 'a'));
    EXPECT_FALSE(again.WasCut());
    ::close(fd);
}

TEST(GuardedMapping, NothingToMapGivesNoMapping)
{
    EXPECT_FALSE(GuardedMapping(-1, kPage).IsValid());
    testing_support::TempDir dir;
    const int fd = ::open(WritePages(dir, "one.bin", 1).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(GuardedMapping(fd, 0).IsValid());
    ::close(fd);
}

// What a child does: a guarded mapping exists (so the guard is installed),
// then a mapping of its own, unguarded, loses its pages and is read.
void TouchACutPageOutsideTheGuard(const std::string& guardedPath, const std::string& plainPath)
{
    const int guardedFd = ::open(guardedPath.c_str(), O_RDONLY);
    const GuardedMapping guarded(guardedFd, kPage);
    const int fd = ::open(plainPath.c_str(), O_RDONLY);
    void* plain = mmap(nullptr, 2 * kPage, PROT_READ, MAP_PRIVATE, fd, 0);
    if (!guarded.IsValid() || plain == MAP_FAILED || ::truncate(plainPath.c_str(), 0) != 0)
        _exit(0);  // reported as a wrong exit below
    const volatile char* byte = static_cast<const char*>(plain) + kPage;
    (void)*byte;
    _exit(0);
}

TEST(GuardedMappingDeathTest, ACutPageOutsideEveryGuardedMappingStillEndsTheProgram)
{
    testing_support::TempDir dir;
    const std::string guarded = WritePages(dir, "guarded.bin", 1);
    const std::string plain = WritePages(dir, "plain.bin", 2);
    // Killed by SIGBUS as before, or, under the address sanitizer, ended by
    // its report of the fault: either way the program does not go on.
    const auto endedByTheFault = [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
               (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    EXPECT_EXIT(TouchACutPageOutsideTheGuard(guarded, plain), endedByTheFault, "");
}

}  // namespace
