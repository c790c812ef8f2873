// The busy-level callback that the application installs for the controls.
#include <gtest/gtest.h>

#include "guicontrols/appbusyhook.h"

TEST(AppBusyHook, ScopeRaisesAndLowersTheInstalledLevel)
{
    int level = 0;
    app_busy::SetBusyLevelHook([&level](int delta) { level += delta; });
    {
        app_busy::BusyScope busy;
        EXPECT_EQ(level, 1);
    }
    EXPECT_EQ(level, 0);
    app_busy::SetBusyLevelHook({});
    app_busy::BusyScope without_application;  // must not call anything
    EXPECT_EQ(level, 0);
}
