#include "macos_dispatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::macos {

namespace {

// One loop: indices are claimed one by one; the loop is finished when every
// claimed index has returned and no index is left to claim.
struct job {
    size_t count = 0;
    const std::function<void(size_t)>* body = nullptr;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;  // indices returned (or skipped after a failure)
    std::exception_ptr error;

    // Runs claimed indices until none is left. Returns when this thread
    // has nothing more to claim.
    void work() {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= count) return;
            std::exception_ptr failed;
            try {
                (*body)(i);
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (failed) {
                if (!error) error = failed;
                // Indices not yet claimed are skipped and count as done.
                const size_t old = next.exchange(count);
                if (old < count) done += count - old;
            }
            if (++done >= count) finished.notify_all();
        }
    }
    bool exhausted() const { return next.load() >= count; }
};

struct pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<job>> jobs;
    std::vector<std::thread> threads;
    std::atomic<bool> serial{false};

    void start() {
        const unsigned hw = std::thread::hardware_concurrency();
        const int n = int(std::clamp(hw > 1 ? hw - 1 : 1u, 1u, 63u));
        for (int t = 0; t < n; ++t) threads.emplace_back([this] { run(); });
        // The pool lives as long as the process; its threads wait for work.
        for (auto& th : threads) th.detach();
    }

    void run() {
        for (;;) {
            std::shared_ptr<job> j;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] {
                    while (!jobs.empty() && jobs.front()->exhausted()) jobs.pop_front();
                    return !jobs.empty();
                });
                j = jobs.front();
            }
            j->work();
        }
    }
};

pool& the_pool() {
    static pool* p = [] {
        auto* created = new pool;
        created->start();
        return created;
    }();
    return *p;
}

}  // namespace

void parallel_for(size_t count, const std::function<void(size_t)>& body) {
    if (count == 0) return;
    pool& p = the_pool();
    if (count == 1 || p.serial.load()) {
        for (size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto j = std::make_shared<job>();
    j->count = count;
    j->body = &body;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.jobs.push_back(j);
    }
    p.wake.notify_all();
    j->work();
    std::unique_lock<std::mutex> lock(j->mutex);
    j->finished.wait(lock, [&] { return j->done >= j->count; });
    if (j->error) std::rethrow_exception(j->error);
}

void set_parallel_for_serial(bool serial) {
    the_pool().serial = serial;
}

int parallel_for_workers() {
    return int(the_pool().threads.size());
}

}  // namespace platform::macos
