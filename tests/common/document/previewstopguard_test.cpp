// The stopping flag that the preview raises and the document's commands read.
#include <gtest/gtest.h>

#include "common/document/previewstopguard.h"

TEST(PreviewStopGuard, RaisedOnlyWhileAScopeLivesAndNests)
{
    EXPECT_FALSE(preview_guard::IsStopping());
    {
        preview_guard::StoppingScope outer;
        EXPECT_TRUE(preview_guard::IsStopping());
        {
            preview_guard::StoppingScope inner;
            EXPECT_TRUE(preview_guard::IsStopping());
        }
        EXPECT_TRUE(preview_guard::IsStopping()) << "the inner stop ending must not lower the outer one";
    }
    EXPECT_FALSE(preview_guard::IsStopping());
}
