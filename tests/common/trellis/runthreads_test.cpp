// How many threads a run starts with: the count it was told, or one per core
// the process may run on, which under taskset or in a container is fewer than
// the machine has.
#include <gtest/gtest.h>

#include <sched.h>

#include "common/trellis/trellisthreads.h"

namespace {

// Restores the calling thread's cores and the process-wide count however a
// test ends.
class CoresScope {
public:
    CoresScope() { sched_getaffinity(0, sizeof saved_, &saved_); }
    ~CoresScope()
    {
        sched_setaffinity(0, sizeof saved_, &saved_);
        trellis::SetRunThreads(0);
    }
    CoresScope(const CoresScope&) = delete;
    CoresScope& operator=(const CoresScope&) = delete;

    const cpu_set_t& Saved() const { return saved_; }

private:
    cpu_set_t saved_;
};

TEST(RunThreadsTest, FollowsTheCoresTheProcessMayRunOn)
{
    CoresScope scope;
    const int usable = CPU_COUNT(&scope.Saved());
    trellis::SetRunThreads(0);
    EXPECT_EQ(trellis::RunThreads(), usable);
    if (usable < 2)
        GTEST_SKIP() << "one core: nothing to take away";

    int first = 0;
    while (!CPU_ISSET(first, &scope.Saved()))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(trellis::RunThreads(), 1);
    // A count asked for stands, whatever the cores.
    trellis::SetRunThreads(3);
    EXPECT_EQ(trellis::RunThreads(), 3);
}

}  // namespace
