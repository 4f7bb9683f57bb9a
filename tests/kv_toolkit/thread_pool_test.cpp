/*
 * Exercises the worker thread and the pool built on it. A thread numbers itself in construction
 * order, runs its work once, and then runs its finish callbacks. Its destructor waits for the work
 * and runs the destroy callbacks, and an exception from the work is kept for the owner. The pool
 * runs queued tasks on a fixed number of workers, keeps serving after a throwing task, reports
 * running and queued counts, and drains its queue before destruction.
 */
#include "kv/thread.h"
#include "kv/thread_pool.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Spins, yielding, until idle() reports nothing queued or running.
void wait_until_idle(const kv::thread_pool<void>& pool) {
    while (!pool.idle()) std::this_thread::yield();
}

TEST(Thread, NumbersFollowEachOtherAndFlagsTrackTheWork) {
    kv::thread a;
    kv::thread b;
    EXPECT_EQ(b.number, a.number + 1);
    // A thread that has not been started reports finished and not stopped.
    EXPECT_TRUE(a.finished);
    EXPECT_FALSE(a.stop);

    std::vector<std::string> order;
    a.finish_callbacks.push_back([&] { order.push_back("finish"); });
    a.finish_callbacks_with_thread.push_back([&](kv::thread& t) {
        order.push_back("finish with thread");
        EXPECT_EQ(&t, &a);
    });
    std::atomic<bool> saw_running{false};
    a.start([&](kv::thread& self) {
        saw_running = !self.finished && !self.stop;
        order.push_back("work");
    });
    a.join();
    EXPECT_TRUE(saw_running);
    EXPECT_TRUE(a.finished);
    EXPECT_TRUE(a.stop);
    // Both flags end up set, and the plain finish callbacks run before the ones that are given the
    // thread.
    EXPECT_EQ(order, (std::vector<std::string>{"work", "finish", "finish with thread"}));
    EXPECT_FALSE(a.error());
}

TEST(Thread, DestroyCallbacksRunInOrderAndJoin) {
    std::vector<std::string> order;
    std::atomic<bool> work_done{false};
    {
        kv::thread t;
        t.destroy_callbacks.push_back([&] { order.push_back("destroy"); });
        t.destroy_callbacks_with_thread.push_back([&](kv::thread&) { order.push_back("destroy with thread"); });
        t.start([&](kv::thread&) {
            std::this_thread::yield();
            work_done = true;
        });
    }
    // The destructor waited for the work, so work_done is already set here.
    EXPECT_TRUE(work_done);
    EXPECT_EQ(order, (std::vector<std::string>{"destroy", "destroy with thread"}));
}

TEST(Thread, AnExceptionOfTheWorkIsKeptForTheOwner) {
    // A thread constructed with work starts it at once, so join() is enough to see its outcome.
    kv::thread t([](kv::thread&) { throw std::string("stripe failed"); });
    t.join();
    ASSERT_TRUE(t.error());
    EXPECT_TRUE(t.finished);
    try {
        std::rethrow_exception(t.error());
    } catch (const std::string& s) {
        EXPECT_EQ(s, "stripe failed");
    }
}

TEST(ThreadPool, RunsEveryQueuedTaskBeforeItEnds) {
    std::atomic<int> ran{0};
    std::mutex lock;
    std::set<int32_t> worker_numbers;
    {
        kv::thread_pool<void> pool(3);
        EXPECT_EQ(pool.workers(), 3);
        for (int i = 0; i < 200; ++i)
            pool.enqueue([&](kv::thread& worker) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    worker_numbers.insert(worker.number);
                }
                ++ran;
            });
    }
    // The pool's destructor ran all 200 tasks, spread over between one and three workers.
    EXPECT_EQ(ran, 200);
    EXPECT_GE(worker_numbers.size(), 1u);
    EXPECT_LE(worker_numbers.size(), 3u);
}

TEST(ThreadPool, ATaskThatThrowsLeavesTheWorkerServing) {
    kv::thread_pool<void> pool(1);
    std::atomic<int> ran{0};
    const std::string report = test_support::capture_stderr([&] {
        // The worker reports the exception on stderr and goes on to the next task.
        pool.enqueue([](kv::thread&) { throw std::runtime_error("lost"); });
        pool.enqueue([&](kv::thread&) { ++ran; });
        wait_until_idle(pool);
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(pool.running(), 0);
    EXPECT_NE(report.find("lost"), std::string::npos) << report;
}

TEST(ThreadPool, IdleOnlyWhenNothingIsQueuedOrRunning) {
    kv::thread_pool<void> pool(2);
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    for (int i = 0; i < 3; ++i)
        pool.enqueue([&](kv::thread&) {
            ++started;
            while (!release) std::this_thread::yield();
        });
    while (started < 2) std::this_thread::yield();
    EXPECT_FALSE(pool.idle());
    EXPECT_EQ(pool.running(), 2);
    EXPECT_EQ(pool.queued(), 1u);
    release = true;
    wait_until_idle(pool);
    EXPECT_EQ(started, 3);
}

}  // namespace
