#pragma once
// The host's iterate threads. They live as long as the host: a host starts
// its pixel threads once, not on every iterate call, and a frame is cut in
// parts that the caller and the waiting threads take one at a time.
// Several render threads may iterate at once; each call waits only for its
// own parts, and works on them itself, so it finishes even when every pool
// thread is busy with another call.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace fxhost {

class iterate_pool {
public:
    iterate_pool() = default;
    iterate_pool(const iterate_pool&) = delete;
    iterate_pool& operator=(const iterate_pool&) = delete;
    ~iterate_pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    // Runs work(0) .. work(parts - 1), spread over the caller and up to
    // parts - 1 pool threads; returns when all of them are done.
    template <class Work>
    void run(int parts, Work& work) {
        if (parts <= 1) {
            if (parts == 1) work(0);
            return;
        }
        job j{parts, &work, [](void* w, int part) { (*static_cast<Work*>(w))(part); }};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (int(threads_.size()) < parts - 1) threads_.emplace_back([this] { serve(); });
            queue_.push_back(&j);
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        for (int part; (part = take(j)) >= 0;) {
            lock.unlock();
            j.run(j.work, part);
            lock.lock();
            ++j.done;
        }
        done_.wait(lock, [&] { return j.done == j.parts; });
    }

private:
    struct job {
        int parts;
        void* work;
        void (*run)(void*, int);
        int next = 0;  // the next part nobody has taken
        int done = 0;
    };

    // The caller holds the mutex. A job leaves the queue with its last part.
    int take(job& j) {
        if (j.next == j.parts) return -1;
        const int part = j.next++;
        if (j.next == j.parts)
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if (*it == &j) {
                    queue_.erase(it);
                    break;
                }
        return part;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job& j = *queue_.front();
            const int part = take(j);
            lock.unlock();
            j.run(j.work, part);
            lock.lock();
            // The job's owner may return as soon as this is counted: j is
            // not touched after it.
            if (++j.done == j.parts) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<job*> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

}  // namespace fxhost
