#pragma once
// Image passes spread over the worker threads. Both forms return only when
// every stripe of their own call is done, so what the stripe functions read
// (a LUT, a source image) cannot change during a pass, and any exception a
// stripe throws is re-thrown in the caller after all stripes have ended.
//
// Rectangle form: the rectangle (inclusive corners) is cut into one band of
// rows (or columns) per worker, the last band taking the remainder; the bands
// run on a pool that each instance <T, N> builds on its first call and keeps
// until the process ends. Several callers may use one instance at once.
//
// Pixel-range form: the image's rows are cut the same way; the caller runs
// the last band and the others run on one pool shared by every call, built on
// the first call and kept until the process ends. A pass started from inside
// a band runs its bands on threads of their own instead, started for the call
// and joined before it returns, so it never waits for the pool it occupies.
//
// Chunked pixel-range form: the rows are cut into chunks of a given number
// of rows, and every worker (the caller among them) takes the next chunk
// whenever it has finished one, so a worker that starts late or is slowed
// by other work on the machine leaves its rows to the others instead of
// holding up the whole pass. The stripe function runs once per chunk; after
// a chunk has thrown, no further chunk starts. An image without rows calls
// it not at all.
//
// N is the worker mode: 0 takes the worker count of the registry (the key
// "custom_core_count", else the hardware concurrency), 1 runs one stripe.
// A stripe function must not call the rectangle form of its own instance.

#include "kv/thread_pool.h"
#include "kv/image_pixel_iterator.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace kv {

template <typename Impl>
class image_unified;

namespace detail {

template <typename X>
struct non_deduced {
    using type = X;
};
template <typename X>
using non_deduced_t = typename non_deduced<X>::type;

int pass_worker_count(int mode);

template <typename T, int N>
thread_pool<void>& rectangle_pool(int workers) {
    static thread_pool<void> pool(workers);
    return pool;
}

void run_rectangle_pass(thread_pool<void>& pool, int stripes, const QRect& rect, bool split_columns,
                        const std::function<void(const QRect&)>& stripe_fn);

// band(begin, end) for every band of whole rows; row r starts at
// first + r * bytes_per_line.
void run_range_pass(int stripes, unsigned char* first, int rows, int64_t bytes_per_line,
                    const std::function<void(unsigned char*, unsigned char*)>& band);

// band(begin, end) for every chunk of chunk_rows whole rows (the last one
// may be shorter), taken on demand by up to stripes workers.
void run_range_pass_in_chunks(int stripes, unsigned char* first, int rows, int64_t bytes_per_line, int chunk_rows,
                              const std::function<void(unsigned char*, unsigned char*)>& band);

// Row 0 of the image, or null for an image without pixels.
template <typename T>
unsigned char* first_row(image_unified<T>& image) {
    auto& pixels = image.image;
    return (pixels.height() > 0 && pixels.width() > 0) ? pixels.data_row(0) : nullptr;
}

// The pixel-range forms' band for fn: the iterators of [begin, end) and
// the byte offset of begin from row 0.
template <typename T, typename Fn>
std::function<void(unsigned char*, unsigned char*)> pixel_range_band(image_unified<T>& image, Fn fn) {
    auto& pixels = image.image;
    const int32_t width = pixels.width();
    const int32_t pixel_bytes = pixels.bytes_per_pixel();
    const int64_t pitch = pixels.bytes_per_line();
    unsigned char* first = first_row(image);
    image_unified<T>* target = &image;
    return [target, fn, first, width, pixel_bytes, pitch](unsigned char* begin, unsigned char* end) {
        fn(*target, unified_pixel_iterator<T>(begin, first, width, pixel_bytes, pitch),
           unified_pixel_iterator<T>(end, first, width, pixel_bytes, pitch), static_cast<std::size_t>(begin - first));
    };
}

template <typename T>
using pixel_range_fn =
    std::function<void(image_unified<T>&, unified_pixel_iterator<T>, unified_pixel_iterator<T>, std::size_t)>;

}  // namespace detail

template <typename T, int N = 0>
void image_threaded_process(image_unified<T>& image, QRect rect,
                            detail::non_deduced_t<std::function<void(image_unified<T>&, QRect)>> fn,
                            bool split_columns = false) {
    const int n = detail::pass_worker_count(N);
    thread_pool<void>& pool = detail::rectangle_pool<T, N>(n);
    image_unified<T>* target = &image;
    detail::run_rectangle_pass(pool, n, rect, split_columns,
                               [target, fn](const QRect& stripe) { fn(*target, stripe); });
}

template <typename T, int N = 0>
void image_threaded_process(image_unified<T>& image, detail::non_deduced_t<detail::pixel_range_fn<T>> fn) {
    detail::run_range_pass(detail::pass_worker_count(N), detail::first_row(image), image.image.height(),
                           image.image.bytes_per_line(), detail::pixel_range_band(image, std::move(fn)));
}

template <typename T, int N = 0>
void image_threaded_process_in_chunks(image_unified<T>& image, int chunk_rows,
                                      detail::non_deduced_t<detail::pixel_range_fn<T>> fn) {
    detail::run_range_pass_in_chunks(detail::pass_worker_count(N), detail::first_row(image), image.image.height(),
                                     image.image.bytes_per_line(), chunk_rows,
                                     detail::pixel_range_band(image, std::move(fn)));
}

}  // namespace kv
