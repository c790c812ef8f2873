// The built program, started and driven as a user would.
#include <gtest/gtest.h>

#include "program_driver.h"

namespace {

using program_test::Program;

TEST(Program, StartsAndEndsWithAnyArguments)
{
    const std::vector<std::vector<std::string>> argumentSets = {
        {}, {"--noversion"}, {"--noversion", "x.jpg"}};
    for (const auto& arguments : argumentSets) {
        Program program;
        ASSERT_TRUE(program.displayOk());
        ASSERT_TRUE(program.Start(arguments));
        EXPECT_EQ(program.WaitForExit(120), 0) << arguments.size() << " arguments";
    }
}

}  // namespace
