#pragma once
// A fixed set of worker threads that take tasks from one first-in-first-out
// queue. Tasks receive the worker's kv::thread.

#include "kv/thread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

template <typename R>
class thread_pool;

template <>
class thread_pool<void> {
public:
    using task = std::function<void(kv::thread&)>;

    explicit thread_pool(int count);
    // Runs every task still queued, then wakes and joins the workers.
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    void enqueue(task t);

    int workers() const { return static_cast<int>(workers_.size()); }
    // Tasks waiting in the queue, and tasks taken by a worker and not yet
    // returned. A worker raises running while it holds the queue's lock, so
    // an owner that reads queued() first and then running() never sees an
    // idle pool while a task is on its way from the queue to a worker.
    std::size_t queued() const;
    int64_t running() const { return running_.load(); }
    bool idle() const { return queued() == 0 && running() == 0; }

private:
    void worker_loop(kv::thread& self);
    void shut_down();

    std::vector<std::unique_ptr<kv::thread_wait>> workers_;
    std::deque<task> tasks_;
    mutable std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::condition_variable wake_;
    std::atomic<int64_t> running_{0};
};

}  // namespace kv
