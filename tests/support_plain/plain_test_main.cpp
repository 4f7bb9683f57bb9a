// Shared main of the plug-in side's test programs, which link no Qt: the
// configuration and data folders live in a temporary folder of the run, and
// DISPLAY is cleared so that windows stay headless.
#include "plain_support.h"
#include "run_all_tests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    plain_support::temp_dir home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + "/cache").c_str(), 1);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    return run_all_tests();
}
