// Modal sessions, run-loop turns, instant sleep and timers.
#include "macos_run_loop.h"
#include "macos_window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pm = platform::macos;

namespace {

struct instant_sleep_scope {
    instant_sleep_scope() { pm::set_instant_sleep(true); }
    ~instant_sleep_scope() {
        pm::set_instant_sleep(false);
        pm::set_run_loop_hook({});
    }
};

pm::window_ref make_run_loop_window() {
    return pm::window_create(pm::rect{0, 0, 20, 20}, pm::style_titled | pm::style_closable, pm::backing_buffered, false,
                             0);
}

}  // namespace

TEST(MacosRunLoop, StopAndAbortEndTheSessionAsTheyAnswer) {
    instant_sleep_scope scope;
    struct row {
        void (*end)();
        long answer;
    };
    for (const row r :
         {row{&pm::stop_modal, pm::modal_response_stop}, row{&pm::abort_modal, pm::modal_response_abort}}) {
        pm::window_ref w = make_run_loop_window();
        pm::modal_session s = pm::begin_modal_session(w);
        ASSERT_NE(s, nullptr);
        int runs = 0;
        // The hook acts inside the loop, as a user would after a few turns.
        pm::set_run_loop_hook([&] {
            if (++runs == 3) r.end();
        });
        long answer = pm::modal_response_continue;
        int turns = 0;
        while ((answer = pm::run_modal_session(s)) == pm::modal_response_continue && turns < 100) ++turns;
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(turns, 2);
        // The answer is given once; afterwards the session continues until ended.
        EXPECT_EQ(pm::run_modal_session(s), pm::modal_response_continue);
        pm::end_modal_session(s);
        EXPECT_EQ(pm::run_modal_session(s), pm::modal_response_abort);
        EXPECT_EQ(pm::modal_session_count(), 0);
        pm::set_run_loop_hook({});
        pm::window_release(w);
    }
}

TEST(MacosRunLoop, StopReachesOnlyTheInnermostSession) {
    pm::window_ref outer_w = make_run_loop_window(), inner_w = make_run_loop_window();
    pm::modal_session outer = pm::begin_modal_session(outer_w);
    pm::modal_session inner = pm::begin_modal_session(inner_w);
    pm::stop_modal();
    EXPECT_EQ(pm::run_modal_session(outer), pm::modal_response_continue);
    EXPECT_EQ(pm::run_modal_session(inner), pm::modal_response_stop);
    pm::end_modal_session(inner);
    pm::end_modal_session(outer);
    EXPECT_EQ(pm::begin_modal_session(nullptr), nullptr);
    // Stop without any session is forgotten, not kept for the next one.
    pm::stop_modal();
    pm::modal_session later = pm::begin_modal_session(outer_w);
    EXPECT_EQ(pm::run_modal_session(later), pm::modal_response_continue);
    pm::end_modal_session(later);
    pm::window_release(outer_w);
    pm::window_release(inner_w);
}

TEST(MacosRunLoop, InstantSleepAdvancesTheClockAndTimersFollowIt) {
    instant_sleep_scope scope;
    std::vector<int> fired;
    const uint64_t a = pm::add_timer(0.125, [&] { fired.push_back(1); });
    const uint64_t b = pm::add_timer(0.3125, [&] { fired.push_back(2); });
    const double t0 = pm::now_seconds();
    // Binary fractions, so that the sums are exact: 12 turns of 1/32 s.
    for (int i = 0; i < 12; ++i) {
        pm::sleep_seconds(0.03125);
        pm::run_loop_turn(0);
    }
    EXPECT_NEAR(pm::now_seconds() - t0, 0.375, 1e-9);  // the clock stood still but for the sleeps
    EXPECT_EQ(fired, (std::vector<int>{1, 1, 2, 1}));
    pm::remove_timer(a);
    pm::remove_timer(b);
    pm::remove_timer(12345);  // unknown: nothing
    EXPECT_EQ(pm::timer_count(), 0);
}

TEST(MacosRunLoop, ATimerMayRemoveAnotherBeforeItFires) {
    instant_sleep_scope scope;
    int second = 0;
    uint64_t b = 0;
    const uint64_t a = pm::add_timer(0.01, [&] { pm::remove_timer(b); });
    b = pm::add_timer(0.01, [&] { ++second; });
    pm::sleep_seconds(0.02);
    pm::run_loop_turn(0);
    EXPECT_EQ(second, 0);
    pm::remove_timer(a);
}

TEST(MacosRunLoop, ATurnWakesForAnEventPostedFromAnotherThread) {
    pm::window_ref w = make_run_loop_window();
    int got = 0;
    pm::window_set_event_sink(w, [&](const pm::event&) { ++got; });
    std::thread poster([w] { pm::window_post_event(w, pm::event{}); });
    poster.join();
    EXPECT_TRUE(pm::run_loop_turn());
    EXPECT_EQ(got, 1);
    // With nothing to do a turn comes back on its own.
    EXPECT_FALSE(pm::run_loop_turn(10.0));
    pm::window_release(w);
}
