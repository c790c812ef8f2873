// Test main for tests without a display: wxWidgets' base library is
// initialised (strings, files, threads, configuration) and assertions fail the test.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/wx_assert_handler.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk()) {
        fprintf(stderr, "wxWidgets could not be initialised\n");
        return 1;
    }
    InstallTestAssertHandler();
    return RUN_ALL_TESTS();
}
