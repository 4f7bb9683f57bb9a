// The blocking parallel loop.
#include "macos_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pm = platform::macos;

// Both modes run with counts from none to many: count 0 must call nothing, and 1000 is large
// enough to be shared among workers. Each slot is atomic because in parallel mode bodies on
// different threads increment the vector at the same time.
TEST(MacosDispatch, EachIndexOnceAndAllDoneOnReturn) {
    for (bool serial : {false, true}) {
        SCOPED_TRACE(serial);
        pm::set_parallel_for_serial(serial);
        for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(1000)}) {
            std::vector<std::atomic<int>> hits(count);
            pm::parallel_for(count, [&](size_t i) { ++hits[i]; });
            int wrong = 0;
            // A bool adds as 0 or 1, so wrong counts the slots that were hit zero times or more
            // than once.
            for (auto& h : hits) wrong += h.load() != 1;
            EXPECT_EQ(wrong, 0) << count;
        }
    }
    // The serial switch is process-wide and outlives the test, so it is put back for the tests
    // that follow.
    pm::set_parallel_for_serial(false);
}

TEST(MacosDispatch, SerialRunsInOrderOnTheCaller) {
    pm::set_parallel_for_serial(true);
    std::vector<size_t> order;
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    // The vector and the flag are written without atomics, which works only because serial mode
    // runs every index on the calling thread.
    pm::parallel_for(5, [&](size_t i) {
        order.push_back(i);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    pm::set_parallel_for_serial(false);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(elsewhere);
}

TEST(MacosDispatch, ExceptionIsThrownAgainInTheCaller) {
    // Each call adds one on entry and takes it away on a normal return, so only the throwing index
    // 17 leaves its one behind.
    std::atomic<int> running{0};
    try {
        pm::parallel_for(200, [&](size_t i) {
            ++running;
            if (i == 17) throw std::runtime_error("index 17");
            --running;
        });
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "index 17");
    }
    // Every call had returned when the exception reached the caller.
    EXPECT_EQ(running.load(), 1);
    // The pool still works afterwards.
    std::atomic<int> sum{0};
    // 0 + 1 + … + 9 = 45.
    pm::parallel_for(10, [&](size_t i) { sum += int(i); });
    EXPECT_EQ(sum.load(), 45);
}

TEST(MacosDispatch, LoopsNest) {
    std::vector<std::atomic<int>> hits(64 * 33);
    pm::parallel_for(64, [&](size_t row) {
        pm::parallel_for(33, [&](size_t col) {
            // A third level, to be sure nesting does not wait on itself.
            pm::parallel_for(2, [&](size_t k) {
                if (k == 0) ++hits[row * 33 + col];
            });
        });
    });
    int wrong = 0;
    for (auto& h : hits) wrong += h.load() != 1;
    EXPECT_EQ(wrong, 0);
    // Checked after three nested levels, so the pool kept at least one worker throughout.
    EXPECT_GE(pm::parallel_for_workers(), 1);
}

TEST(MacosDispatch, LoopsFromSeveralThreadsAtOnce) {
    std::vector<std::thread> callers;
    std::atomic<int> total{0};
    // Four callers at once give 4 × 500 = 2000 bodies, and each body must be counted exactly once.
    for (int t = 0; t < 4; ++t) callers.emplace_back([&] { pm::parallel_for(500, [&](size_t) { ++total; }); });
    for (auto& c : callers) c.join();
    EXPECT_EQ(total.load(), 2000);
}
