#pragma once
// What one caller waits for when it hands tasks to a pool that others use
// too: its own tasks still outstanding and the first failure among them.
// Waiting for the pool to become idle would also wait for other callers'
// tasks, and reading the pool's counters without its lock may miss a task.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

namespace kv {

class task_completion {
public:
    explicit task_completion(int64_t tasks) : remaining_(tasks) {}

    // Notifies while still holding the lock: the waiter cannot return and
    // destroy this object before the notifying worker has let go of it.
    void tasks_ended(int64_t count, std::exception_ptr error) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (error && !error_) error_ = error;
        remaining_ -= count;
        if (remaining_ <= 0) done_.notify_all();
    }

    // Returns when every task has ended; re-throws the first failure.
    void wait_and_rethrow() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return remaining_ <= 0; });
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int64_t remaining_;
    std::exception_ptr error_;
};

}  // namespace kv
