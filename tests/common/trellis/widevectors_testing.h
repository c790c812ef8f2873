#pragma once
// A fixture for tests of the AVX2 paths: skipped on a processor without
// AVX2, and leaves the paths allowed again for the tests after it.
#include <gtest/gtest.h>

#include "common/trellis/trellisthreads.h"

namespace trellis_testing {

class WideVectorsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!trellis::CpuHasAvx2())
            GTEST_SKIP() << "this processor has no AVX2";
    }
    void TearDown() override { trellis::SetWideVectorsAllowed(true); }
};

}  // namespace trellis_testing
