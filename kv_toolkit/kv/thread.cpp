/*
 * Gives each kv::thread a serial number from a mutex-guarded counter. start launches do_work on a
 * std::thread; do_work runs the work, keeps any exception, sets the flags and runs the finish
 * callbacks. The destructor runs the destroy callbacks, raises stop and joins.
 */
#include "kv/thread.h"

#include <mutex>

namespace kv {

namespace {

int32_t next_thread_number() {
    static std::mutex lock;
    static int32_t counter = 0;
    std::lock_guard<std::mutex> guard(lock);
    // Numbers start at 1 and rise by one per construction; the lock keeps two threads from getting
    // the same number.
    return ++counter;
}

}  // namespace

thread::thread() : number(next_thread_number()) {}

thread::thread(work_function work) : thread() {
    start(std::move(work));
}

thread::~thread() {
    // Destroy callbacks run before stop is raised and before the join, so the work may still be
    // running while they run.
    for (auto& callback : destroy_callbacks) callback();
    for (auto& callback : destroy_callbacks_with_thread) callback(*this);
    // Raising stop first lets work that polls it, such as the pool's worker loop, end so that the
    // join can return.
    stop.exchange(true);
    join();
}

void thread::start(work_function work) {
    finished.exchange(false);
    stop.exchange(false);
    work_ = std::move(work);
    try {
        handle_ = std::make_shared<std::thread>(&thread::do_work, this);
    } catch (...) {
        // When creating the std::thread throws, the work is released and finished reads true again
        // before the exception propagates.
        work_ = nullptr;
        finished.exchange(true);
        throw;
    }
}

void thread::do_work() {
    try {
        work_(*this);
    } catch (...) {
        error_ = std::current_exception();
    }
    work_ = nullptr;
    finished.exchange(true);
    stop.exchange(true);
    // The finish callbacks run on the worker thread itself, after finished and stop are set.
    for (auto& callback : finish_callbacks) callback();
    for (auto& callback : finish_callbacks_with_thread) callback(*this);
}

void thread::join() {
    if (handle_ && handle_->joinable()) handle_->join();
}

thread_wait::thread_wait(work_function work) : thread(std::move(work)) {}

thread_wait::~thread_wait() {
    // Joining here, before the base destructor runs, lets the work end while the derived object is
    // still whole; the base's own join then finds nothing joinable.
    join();
}

}  // namespace kv
