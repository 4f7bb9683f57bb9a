/*
 * Tests the diagnostic helpers. It checks the exact text that check_assertion and KV_ASSERT throw
 * as a std::string, and how describe_exception turns any caught exception into one line. It checks
 * that kv::exception writes to stderr when built, and which report a scoped_timer prints. It also
 * covers the get, set and erase rules of global_storage, and worker_count. The timer tests install
 * a fake clock in SetUp and restore the real one in TearDown, so every time the timer reads comes
 * from a queue the test fills.
 */
#include "kv/diagnostics.h"
#include "kv/global_storage.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <deque>
#include <string>

namespace {

TEST(CheckAssertion, TrueConditionDoesNothing) {
    EXPECT_NO_THROW(kv::check_assertion(true, "f.cpp", 1, "void f()", "x"));
}

TEST(CheckAssertion, ThrowsTheDocumentedMessageAsStdString) {
    EXPECT_EQ(test_support::thrown_string(
                  [] { kv::check_assertion(false, "kv/image_simple.h", 120, "int kv::f(int)", "bpp_==4"); }),
              "assert \"bpp_==4\" failed at kv/image_simple.h:120 in int kv::f(int)\n");
    // The expression is not escaped.
    EXPECT_EQ(test_support::thrown_string([] { kv::check_assertion(false, "a", 7, "g", "s==\"x\""); }),
              "assert \"s==\"x\"\" failed at a:7 in g\n");
}

TEST(CheckAssertion, MacroNamesExpressionFileAndFunction) {
    const std::string text = test_support::thrown_string([] {
        const int bpp_ = 3;
        KV_ASSERT(bpp_ == 4);
    });
    // rfind from position 0 tests that the text starts with this prefix; KV_ASSERT keeps the
    // expression as spelled, spaces included.
    EXPECT_EQ(text.rfind("assert \"bpp_ == 4\" failed at ", 0), 0u) << text;
    EXPECT_NE(text.find("diagnostics_test.cpp:"), std::string::npos);
    EXPECT_NE(text.find(" in "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(DescribeException, NamesTheMessageOfEveryKindOneLineEach) {
    const auto described = [](auto thrown) {
        try {
            // Throwing by value inside the lambda lets one helper produce each kind of exception
            // for std::current_exception.
            throw thrown;
        } catch (...) {
            return kv::describe_exception(std::current_exception(), "pass failed");
        }
    };
    EXPECT_EQ(described(std::runtime_error("no memory")), "pass failed: no memory\n");
    EXPECT_EQ(described(std::string("assert \"x\" failed at a.cpp:1 in f\n")),
              "pass failed: assert \"x\" failed at a.cpp:1 in f\n");
    // A thrown value that is neither a std::exception nor a std::string leaves only the context
    // and the line feed, as does a null exception pointer below.
    EXPECT_EQ(described(42), "pass failed\n");
    EXPECT_EQ(kv::describe_exception(nullptr, "nothing"), "nothing\n");
}

TEST(Exception, EchoesMessageWhenMadeEvenIfNeverThrown) {
    const std::string err = test_support::capture_stderr([] {
        kv::exception e("bad input");
        (void)e;
    });
    // The message reaches stderr with a line feed from the constructor alone, while what() returns
    // it without the line feed.
    EXPECT_EQ(err, "bad input\n");
    kv::exception e2("other");
    EXPECT_STREQ(e2.what(), "other");
}

// A clock the test moves by hand.
std::deque<long long> g_ticks_us;
long long g_last_us = 0;
// Each call consumes the next queued tick; once the queue is empty it keeps returning the last
// one, so time stands still for any further reads.
kv::scoped_timer::clock::time_point fake_now() {
    if (!g_ticks_us.empty()) {
        g_last_us = g_ticks_us.front();
        g_ticks_us.pop_front();
    }
    return kv::scoped_timer::clock::time_point(std::chrono::microseconds(g_last_us));
}

struct TimerReport : ::testing::Test {
    void SetUp() override {
        g_ticks_us.clear();
        g_last_us = 0;
        kv::scoped_timer::set_clock_for_testing(&fake_now);
    }
    void TearDown() override { kv::scoped_timer::set_clock_for_testing(nullptr); }
};

TEST_F(TimerReport, NamedTimerWithStepsAndRates) {
    // start, step 0, step 1, total, end
    g_ticks_us = {0, 500000, 1500000, 2000000, 2000000};
    const std::string out = test_support::capture_stdout([] {
        kv::scoped_timer t("operation", true, 1024ull * 1024 * 1024);
        t.add_step("init", 0);
        t.add_step("", 1024 * 1024 * 512);
    });
    EXPECT_EQ(out,
              "2 \t<- operation \t0.5 GB/s\n"
              "  0.5 \t<- 0 init\n"
              "  1 \t<- 1 \t0.5 GB/s\n"
              "  0.5 to end\n");
}

TEST_F(TimerReport, EmptyNameNeverPrintsARate) {
    g_ticks_us = {0, 250000};
    // With no name the timer prints only its total after "timer time:", and no rate even though a
    // byte count was given.
    const std::string out = test_support::capture_stdout([] { kv::scoped_timer t("", true, 1000); });
    EXPECT_EQ(out, "timer time: 0.25\n");
}

TEST_F(TimerReport, ZeroDurationPrintsNoRate) {
    // Start and end read the same tick, so the elapsed time is 0 and the line carries the name but
    // no rate.
    g_ticks_us = {0, 0};
    const std::string out = test_support::capture_stdout([] { kv::scoped_timer t("x", true, 1000); });
    EXPECT_EQ(out, "0 \t<- x\n");
}

TEST_F(TimerReport, DisabledTimerPrintsNothing) {
    const std::string out = test_support::capture_stdout([] {
        kv::scoped_timer t("quiet", false, 10);
        // The queue is empty, so every read returns 0, and a disabled timer prints neither steps
        // nor total.
        t.add_step("a");
        t.add_step("b");
    });
    EXPECT_EQ(out, "");
}

TEST_F(TimerReport, StepNumbering) {
    // The ticks cover the start, the three steps and the closing reads; a step with an empty name
    // prints only its index.
    g_ticks_us = {0, 1, 2, 3, 4, 5};
    const std::string out = test_support::capture_stdout([] {
        kv::scoped_timer t("n");
        t.add_step("init");
        t.add_step("x");
        t.add_step("");
    });
    EXPECT_NE(out.find("<- 0 init\n"), std::string::npos) << out;
    EXPECT_NE(out.find("<- 1 x\n"), std::string::npos);
    EXPECT_NE(out.find("<- 2\n"), std::string::npos);
}

TEST(GlobalStorage, GetSetEraseSemantics) {
    using ints = kv::global_storage<std::string, int>;
    using bools = kv::global_storage<std::string, bool>;
    using strings = kv::global_storage<std::string, std::string>;
    ints::erase("gs_key");
    EXPECT_EQ(ints::get("gs_key", 7), 7);
    // data() exposes the underlying map, which shows that get with a default does not add the key.
    EXPECT_EQ(ints::data().count("gs_key"), 0u) << "get must not insert";
    ints::set("gs_key", 1);
    ints::set("gs_key", 2);
    // set writes only a missing key, so the second set leaves the value at 1.
    EXPECT_EQ(ints::get("gs_key", 7), 1) << "set keeps a present value";
    ints::erase("gs_key");
    ints::set("gs_key", 3);
    EXPECT_EQ(ints::get("gs_key", 7), 3);
    // Instances are unrelated.
    EXPECT_FALSE(bools::get("gs_key", false));
    EXPECT_EQ(strings::get("gs_key", "d"), "d");
    ints::erase("gs_key");
}

TEST(GlobalStorage, WorkerCountFollowsCustomCoreCount) {
    using ints = kv::global_storage<std::string, int>;
    ints::erase("custom_core_count");
    // Without the key, worker_count returns a count of at least one; with it, worker_count returns
    // the stored number.
    EXPECT_GE(kv::worker_count(), 1);
    ints::set("custom_core_count", 3);
    EXPECT_EQ(kv::worker_count(), 3);
    ints::erase("custom_core_count");
}

}  // namespace
