// The times of the resize run's progress dialog: whole seconds run, and an
// estimate of the rest that is never 0:00:00 while the job is not done and is
// not made before there is anything to judge the pace by.
#include <gtest/gtest.h>

#include "wizard/pages/progresstimes.h"

TEST(ProgressTimes, DurationsAreWrittenAsHoursMinutesAndSeconds)
{
    const struct {
        long seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"0:00:00"},    {5, L"0:00:05"},    {59, L"0:00:59"},          {60, L"0:01:00"},
        {3599, L"0:59:59"}, {3600, L"1:00:00"}, {36000 + 61, L"10:01:01"}, {-3, L"0:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(ProgressTimes, TheElapsedTimeCountsOnlyWholeSeconds)
{
    EXPECT_EQ(ElapsedSeconds(0), 0);
    EXPECT_EQ(ElapsedSeconds(999), 0);
    EXPECT_EQ(ElapsedSeconds(1000), 1);
    EXPECT_EQ(ElapsedSeconds(5300), 5);
    EXPECT_EQ(ElapsedSeconds(-20), 0);
}

TEST(ProgressTimes, TheRemainingTimeFollowsThePaceSoFar)
{
    const struct {
        const char* what;
        long elapsedMs;
        double done;
        long seconds;
    } cases[] = {
        // Early in a job, where whole seconds of elapsed time would give 0.
        {"55 % after 0.9 s", 900, 0.55, 1},
        {"55 % after 1.2 s", 1200, 0.55, 1},
        {"10 % after 0.5 s", 500, 0.10, 5},
        {"half after 5.3 s", 5300, 0.5, 6},
        {"a quarter after a minute", 60000, 0.25, 180},
        {"the last thousandth", 100000, 0.999, 1},
        {"done", 4000, 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto remaining = EstimateRemainingSeconds(c.elapsedMs, c.done);
        ASSERT_TRUE(remaining.has_value());
        EXPECT_EQ(*remaining, c.seconds);
    }
}

TEST(ProgressTimes, NoEstimateWithoutProgressOrTime)
{
    EXPECT_FALSE(EstimateRemainingSeconds(3000, 0.0).has_value());
    EXPECT_FALSE(EstimateRemainingSeconds(3000, -0.1).has_value());
    EXPECT_FALSE(EstimateRemainingSeconds(0, 0.5).has_value());
}
