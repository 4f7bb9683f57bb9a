#include "kv/image_threaded_process.h"

#include "kv/global_storage.h"
#include "kv/task_completion.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {
namespace detail {

int pass_worker_count(int mode) {
    return mode == 1 ? 1 : worker_count();
}

void run_rectangle_pass(thread_pool<void>& pool, int stripes, const QRect& rect, bool split_columns,
                        const std::function<void(const QRect&)>& stripe_fn) {
    const int n = stripes < 1 ? 1 : stripes;
    // 64 bits: a rectangle may reach from INT_MIN to INT_MAX.
    const int64_t x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    const int64_t extent = split_columns ? x2 - x1 + 1 : y2 - y1 + 1;
    const int64_t far_edge = split_columns ? x2 : y2;
    int64_t start = split_columns ? x1 : y1;

    task_completion completion(n);
    auto make_task = [&](int64_t band_start, int64_t band_end) {
        return [fn = stripe_fn, band_start, band_end, x1, y1, x2, y2, split_columns,
                done = &completion](kv::thread&) mutable {
            std::exception_ptr error;
            try {
                const int64_t left = split_columns ? band_start : x1;
                const int64_t right = split_columns ? band_end : x2;
                const int64_t top = split_columns ? y1 : band_start;
                const int64_t bottom = split_columns ? y2 : band_end;
                if (left <= right && top <= bottom)
                    fn(QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom))));
            } catch (...) {
                error = std::current_exception();
            }
            fn = nullptr;  // nothing of the caller's function outlives the pass
            done->tasks_ended(1, error);
        };
    };

    int queued = 0;
    try {
        if (n > 1) {
            const int64_t s = extent / n;
            for (int i = 0; i < n - 1; ++i) {
                pool.enqueue(make_task(start, start + s - 1));
                ++queued;
                start += s;
            }
        }
        pool.enqueue(make_task(start, far_edge));
        ++queued;
    } catch (...) {
        // The stripes already queued still refer to this call: wait for them.
        completion.tasks_ended(n - queued, std::current_exception());
    }
    completion.wait_and_rethrow();
}

namespace {

// Set while a worker of the range pool runs a band: a pass started from
// there must not wait for the pool it occupies.
thread_local bool on_range_worker = false;

thread_pool<void>& range_pool() {
    static thread_pool<void> pool([] {
        const int hw = static_cast<int>(std::thread::hardware_concurrency());
        return hw > 0 ? hw : 1;
    }());
    return pool;
}

// work(i) for every i < n, each on a thread of its own, started here and
// joined before the return: for passes started from inside a band.
void run_on_new_threads(int n, const std::function<void(int)>& work) {
    std::vector<std::unique_ptr<kv::thread>> threads;
    threads.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) threads.push_back(std::make_unique<kv::thread>());
    std::exception_ptr start_error;
    try {
        for (int i = 0; i < n; ++i) threads[static_cast<std::size_t>(i)]->start([fn = work, i](kv::thread&) { fn(i); });
    } catch (...) {
        start_error = std::current_exception();
    }
    for (auto& t : threads) t->join();
    if (start_error) std::rethrow_exception(start_error);
    for (auto& t : threads)
        if (t->error()) std::rethrow_exception(t->error());
}

// work(i) for every i < n: the pool runs i < n - 1 (a pool built on the
// first call and kept: starting a thread per band cost up to 1.5 ms per
// pass with 8 workers), the caller runs n - 1 itself and then waits for the
// others of its own call. Re-throws the first failure once all have ended.
void run_on_workers(int n, const std::function<void(int)>& work) {
    if (on_range_worker) {
        run_on_new_threads(n, work);
        return;
    }
    task_completion completion(n);
    const auto* fn = &work;  // the caller waits for every task, so it outlives them
    int queued = 0;
    try {
        for (int i = 0; i < n - 1; ++i) {
            range_pool().enqueue([fn, i, done = &completion](kv::thread&) {
                std::exception_ptr error;
                on_range_worker = true;
                try {
                    (*fn)(i);
                } catch (...) {
                    error = std::current_exception();
                }
                on_range_worker = false;
                done->tasks_ended(1, error);
            });
            ++queued;
        }
    } catch (...) {
        // The tasks already queued still refer to this call: wait for them.
        completion.tasks_ended(n - queued, std::current_exception());
        completion.wait_and_rethrow();
    }
    std::exception_ptr error;
    try {
        work(n - 1);
    } catch (...) {
        error = std::current_exception();
    }
    completion.tasks_ended(1, error);
    completion.wait_and_rethrow();
}

}  // namespace

void run_range_pass(int stripes, unsigned char* first, int rows, int64_t bytes_per_line,
                    const std::function<void(unsigned char*, unsigned char*)>& band) {
    const int n = stripes < 1 ? 1 : stripes;
    const int64_t s = rows / n;
    const auto band_begin = [first, s, n, rows, bytes_per_line](int i) {
        return first + (i < n ? i * s : int64_t(rows)) * bytes_per_line;
    };
    run_on_workers(n, [&band, &band_begin](int i) { band(band_begin(i), band_begin(i + 1)); });
}

namespace {

// One call's chunks, shared with the workers it asked for: a worker that
// the system starts late (on a loaded machine, milliseconds late) finds
// every chunk taken and returns without touching the caller's band, so the
// call waits only for chunks that are under way, never for a worker that
// has not started.
struct chunk_pass {
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    int64_t chunks = 0;
    int64_t size = 0;
    int rows = 0;
    int64_t bytes_per_line = 0;
    unsigned char* first = nullptr;
    // Valid while the caller waits, which is as long as a chunk can run.
    const std::function<void(unsigned char*, unsigned char*)>* band = nullptr;

    std::mutex mutex;
    std::condition_variable all_ended;
    int64_t ended = 0;
    std::exception_ptr error;

    // Takes chunks until none is left; after a failure the rest are only
    // counted.
    void take_chunks() {
        for (;;) {
            const int64_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) return;
            std::exception_ptr thrown;
            if (!failed.load(std::memory_order_relaxed)) {
                const int64_t top = c * size, bottom = std::min<int64_t>(rows, top + size);
                try {
                    (*band)(first + top * bytes_per_line, first + bottom * bytes_per_line);
                } catch (...) {
                    thrown = std::current_exception();
                    failed.store(true, std::memory_order_relaxed);
                }
            }
            std::lock_guard<std::mutex> guard(mutex);
            if (thrown && !error) error = thrown;
            if (++ended == chunks) all_ended.notify_all();
        }
    }
};

}  // namespace

void run_range_pass_in_chunks(int stripes, unsigned char* first, int rows, int64_t bytes_per_line, int chunk_rows,
                              const std::function<void(unsigned char*, unsigned char*)>& band) {
    if (rows < 1) return;
    const int64_t size = chunk_rows < 1 ? 1 : chunk_rows;
    const int64_t chunks = (rows + size - 1) / size;
    // No more workers than chunks: a worker without a chunk would only cost its wake-up.
    const int n = static_cast<int>(std::clamp<int64_t>(stripes, 1, chunks));
    auto pass = std::make_shared<chunk_pass>();
    pass->chunks = chunks;
    pass->size = size;
    pass->rows = rows;
    pass->bytes_per_line = bytes_per_line;
    pass->first = first;
    pass->band = &band;
    if (on_range_worker) {
        // From inside a band: threads of its own, joined here.
        run_on_new_threads(n, [&pass](int) { pass->take_chunks(); });
    } else {
        for (int i = 0; i < n - 1; ++i) {
            try {
                range_pool().enqueue([pass](kv::thread&) {
                    on_range_worker = true;
                    pass->take_chunks();
                    on_range_worker = false;
                });
            } catch (...) {
                // Fewer workers: the caller takes what they would have.
                break;
            }
        }
        pass->take_chunks();
    }
    std::unique_lock<std::mutex> lock(pass->mutex);
    pass->all_ended.wait(lock, [&pass] { return pass->ended == pass->chunks; });
    if (pass->error) std::rethrow_exception(pass->error);
}

}  // namespace detail
}  // namespace kv
