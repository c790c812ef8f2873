#pragma once
// A small run for the wizard's resize tests: a 12 x 8 BMP enlarged to
// 24 x 16 into "out.bmp" of the test's folder, by the stand-in method whose
// rows the test can hold.
#include "../../common/resizebase/jobs_test_support.h"

namespace jobtest {

class SmallRunTest : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        source = WriteSource("source.bmp", 12, 8);
        output = dir.file("out.bmp");
        SetUpDocument(doc, source, output, 24, 16);
    }

    std::string source;
    std::string output;
    ResampleJobMain doc;
};

}  // namespace jobtest
