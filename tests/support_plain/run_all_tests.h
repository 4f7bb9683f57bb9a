#pragma once
// The end of every test main. ctest runs a program whole or in a few shards
// (cmake/HuvolaTestPrograms.cmake), so a skipped case would hide among the
// passed ones of its run: a run with a skip and no failure answers 77, which
// ctest shows as skipped. A failure always answers 1.

#include <gtest/gtest.h>

inline int run_all_tests() {
    const int result = RUN_ALL_TESTS();
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
    return result;
}
