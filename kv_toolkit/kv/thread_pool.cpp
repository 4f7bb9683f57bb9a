#include "kv/thread_pool.h"

#include "kv/diagnostics.h"

#include <exception>
#include <iostream>
#include <string>

namespace kv {

thread_pool<void>::thread_pool(int count) {
    if (count < 1) count = 1;
    workers_.reserve(static_cast<std::size_t>(count));
    try {
        for (int i = 0; i < count; ++i)
            workers_.push_back(std::make_unique<kv::thread_wait>([this](kv::thread& self) { worker_loop(self); }));
    } catch (...) {
        shut_down();  // the workers already started would otherwise wait forever
        throw;
    }
}

thread_pool<void>::~thread_pool() {
    shut_down();
}

void thread_pool<void>::shut_down() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_.exchange(true);
    }
    wake_.notify_all();
    while (!workers_.empty()) workers_.pop_back();
}

void thread_pool<void>::enqueue(task t) {
    std::lock_guard<std::mutex> guard(mutex_);
    tasks_.push_back(std::move(t));
    wake_.notify_one();
}

std::size_t thread_pool<void>::queued() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return tasks_.size();
}

void thread_pool<void>::worker_loop(kv::thread& self) {
    while (!self.stop) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !tasks_.empty() || stop_; });
        if (tasks_.empty()) return;  // stopped, and nothing is left to run
        running_.fetch_add(1);
        task current = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        try {
            current(self);
        } catch (...) {
            // Tasks keep their failures to themselves (the image passes hand
            // them to their caller). Anything that still arrives here is
            // reported instead of ending the worker, which would leave the
            // pool short of a thread and its running count stuck above zero.
            std::cerr << describe_exception(std::current_exception(), "thread_pool: a task ended with an exception")
                      << std::flush;
        }
        current = nullptr;
        running_.fetch_sub(1);
    }
}

}  // namespace kv
