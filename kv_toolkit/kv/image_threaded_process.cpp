#include "kv/image_threaded_process.h"

#include "kv/global_storage.h"
#include "kv/task_completion.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {
namespace detail {


int pass_worker_count(int mode) { return mode == 1 ? 1 : worker_count(); }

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

// Every band on a thread of its own, started here and joined before the
// return: for passes started from inside a band.
void run_bands_on_new_threads(int n, const std::function<unsigned char*(int)>& band_begin,
                              const std::function<void(unsigned char*, unsigned char*)>& band) {
    std::vector<std::unique_ptr<kv::thread>> threads;
    threads.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) threads.push_back(std::make_unique<kv::thread>());
    std::exception_ptr start_error;
    try {
        for (int i = 0; i < n; ++i) {
            unsigned char* begin = band_begin(i);
            unsigned char* end = band_begin(i + 1);
            threads[static_cast<std::size_t>(i)]->start([fn = band, begin, end](kv::thread&) { fn(begin, end); });
        }
    } catch (...) {
        start_error = std::current_exception();
    }
    for (auto& t : threads) t->join();
    if (start_error) std::rethrow_exception(start_error);
    for (auto& t : threads)
        if (t->error()) std::rethrow_exception(t->error());
}

}  // namespace

// The bands run on a pool built on the first call and kept (starting a
// thread per band cost up to 1.5 ms per pass with 8 workers); the caller
// runs the last band itself and then waits for the others of its own call.
void run_range_pass(int stripes, unsigned char* first, int rows, int64_t bytes_per_line,
                    const std::function<void(unsigned char*, unsigned char*)>& band) {
    const int n = stripes < 1 ? 1 : stripes;
    const int64_t s = rows / n;
    const auto band_begin = [first, s, n, rows, bytes_per_line](int i) {
        return first + (i < n ? i * s : int64_t(rows)) * bytes_per_line;
    };
    if (on_range_worker) {
        run_bands_on_new_threads(n, band_begin, band);
        return;
    }

    task_completion completion(n);
    const auto* fn = &band;  // the caller waits for every band, so it outlives them
    int queued = 0;
    try {
        for (int i = 0; i < n - 1; ++i) {
            range_pool().enqueue([fn, begin = band_begin(i), end = band_begin(i + 1), done = &completion](kv::thread&) {
                std::exception_ptr error;
                on_range_worker = true;
                try {
                    (*fn)(begin, end);
                } catch (...) {
                    error = std::current_exception();
                }
                on_range_worker = false;
                done->tasks_ended(1, error);
            });
            ++queued;
        }
    } catch (...) {
        // The bands already queued still refer to this call: wait for them.
        completion.tasks_ended(n - queued, std::current_exception());
        completion.wait_and_rethrow();
    }
    std::exception_ptr error;
    try {
        band(band_begin(n - 1), band_begin(n));
    } catch (...) {
        error = std::current_exception();
    }
    completion.tasks_ended(1, error);
    completion.wait_and_rethrow();
}

}  // namespace detail
}  // namespace kv
