// Test main for tests that open real windows (run under xvfb-run): a GUI
// application object exists, so windows, bitmaps and dialogs can be created.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/wx_assert_handler.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "wxWidgets GUI could not be initialised (is DISPLAY set?)\n");
        return 1;
    }
    InstallTestAssertHandler();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
