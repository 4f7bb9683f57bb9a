#pragma once
// One work function on its own std::thread, with a process-wide serial
// number, completion flags and callback lists for owners that need them.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kv {

class thread {
public:
    using work_function = std::function<void(kv::thread&)>;

    thread();
    explicit thread(work_function work);
    ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Starts the work on a new std::thread. A thread is started at most once.
    void start(work_function work);
    // Runs on the new thread: the work, then the finish callbacks.
    void do_work();
    // Waits for the work to return (nothing when never started).
    void join();

    // Whatever the work threw. It is kept here instead of escaping the
    // std::thread (which would end the process); the owner re-throws it.
    std::exception_ptr error() const { return error_; }

    const int32_t number;
    std::atomic<bool> finished{true};
    std::atomic<bool> stop{false};
    std::vector<std::function<void()>> destroy_callbacks;
    std::vector<std::function<void(kv::thread&)>> destroy_callbacks_with_thread;
    std::vector<std::function<void()>> finish_callbacks;
    std::vector<std::function<void(kv::thread&)>> finish_callbacks_with_thread;

private:
    std::shared_ptr<std::thread> handle_;
    work_function work_;
    std::exception_ptr error_;
};

// A thread that starts at once and is joined before it is destroyed, so its
// work must end by itself (the pool's worker loop ends when the pool stops).
class thread_wait : public thread {
public:
    explicit thread_wait(work_function work);
    virtual ~thread_wait();
};

}  // namespace kv
