/*
 * Tests image_threaded_process and image_threaded_process_in_chunks. These run a callback over
 * parts of an image on a shared worker pool. worker_count_override fixes how many parts a pass
 * makes. The rectangle form receives QRect stripes; the pixel-range and chunked forms receive
 * begin/end iterators and a pixel offset. Each callback records its parts under a mutex, and the
 * parts are sorted before comparison because they finish in any order. The tests then check the
 * splits, passes nested inside a part, exceptions that reach the caller only after the other parts
 * end, reuse of the pool after a failure, two threads sharing one pool, padded bitmap rows, and
 * average_color.
 */
#include "kv/diagnostics.h"
#include "kv/global_storage.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include "image_op_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using image_op_test::worker_count_override;
using grey = kv::image_unified<kv::image_simple<1, unsigned char>>;
using grey_iterator = kv::unified_pixel_iterator<kv::image_simple<1, unsigned char>>;
using bitmap = kv::image_unified<kv::image_freeimage>;
using bitmap_iterator = kv::unified_pixel_iterator<kv::image_freeimage>;

// An inclusive stripe rectangle, compared field by field. operator< orders by top, then left, so
// stripes sorted row-major can be compared with the expected lists.
struct band {
    int left, top, right, bottom;
    bool operator==(const band& o) const {
        return std::tie(left, top, right, bottom) == std::tie(o.left, o.top, o.right, o.bottom);
    }
    bool operator<(const band& o) const {
        return std::tie(top, left, bottom, right) < std::tie(o.top, o.left, o.bottom, o.right);
    }
};

// Lets gtest print a band as (left,top)-(right,bottom) in failure messages.
void PrintTo(const band& b, std::ostream* os) {
    *os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

std::vector<band> stripes_of(grey& image, QRect rect, bool split_columns) {
    std::mutex lock;
    std::vector<band> seen;
    // Records each stripe the rectangle form hands out; the mutex is needed because stripes run on
    // several threads at once.
    kv::image_threaded_process(
        image, rect,
        [&](grey& target, QRect stripe) {
            // Every stripe must receive the very image that was passed in, not a copy.
            EXPECT_EQ(&target, &image);
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back({stripe.left(), stripe.top(), stripe.right(), stripe.bottom()});
        },
        split_columns);
    std::sort(seen.begin(), seen.end());
    return seen;
}

struct stripe_case {
    const char* name;
    int workers;
    QRect rect;
    bool split_columns;
    std::vector<band> expected;
};

// 10 rows over 4 workers gives 10 / 4 = 2 rows each, and the last stripe takes the remaining 4
// (rows 6–9). 10 columns over 3 gives 3, 3 and 4. With fewer rows or columns than workers, the
// whole rectangle is one stripe. An empty rectangle gives no stripes. The full int column range,
// 2^32 wide, must split at 0 without overflow.
TEST(RectangleForm, CutsTheRectangleIntoOneStripePerWorker) {
    const std::vector<stripe_case> cases = {
        {"rows, remainder to the last",
         4,
         QRect(QPoint(0, 0), QPoint(5, 9)),
         false,
         {{0, 0, 5, 1}, {0, 2, 5, 3}, {0, 4, 5, 5}, {0, 6, 5, 9}}},
        {"rows not starting at 0",
         4,
         QRect(QPoint(3, 7), QPoint(4, 16)),
         false,
         {{3, 7, 4, 8}, {3, 9, 4, 10}, {3, 11, 4, 12}, {3, 13, 4, 16}}},
        {"columns not starting at 0",
         3,
         QRect(QPoint(5, 2), QPoint(14, 3)),
         true,
         {{5, 2, 7, 3}, {8, 2, 10, 3}, {11, 2, 14, 3}}},
        {"fewer rows than workers", 4, QRect(QPoint(0, 0), QPoint(9, 2)), false, {{0, 0, 9, 2}}},
        {"fewer columns than workers", 8, QRect(QPoint(2, 0), QPoint(4, 5)), true, {{2, 0, 4, 5}}},
        {"one worker", 1, QRect(QPoint(1, 1), QPoint(8, 6)), false, {{1, 1, 8, 6}}},
        {"more workers than the pool has threads", 40, QRect(QPoint(0, 0), QPoint(0, 79)), false, {}},
        {"empty: right of left", 4, QRect(QPoint(3, 0), QPoint(2, 9)), false, {}},
        {"empty: bottom above top", 4, QRect(QPoint(0, 5), QPoint(9, 4)), false, {}},
        {"empty columns", 3, QRect(QPoint(0, 5), QPoint(9, 4)), true, {}},
        {"the whole int range of columns",
         2,
         QRect(QPoint(INT_MIN, 0), QPoint(INT_MAX, 0)),
         true,
         {{INT_MIN, 0, -1, 0}, {0, 0, INT_MAX, 0}}},
    };
    // The callback never touches pixels, so rectangles larger than this 4 × 4 image are only cut
    // into stripes.
    grey image(4, 4, true);
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The 40-worker case over rows 0–79 expects 40 stripes of 2 rows; they are built here
        // rather than listed in the table.
        if (c.workers == 40)
            for (int i = 0; i < 40; ++i) c.expected.push_back({0, 2 * i, 0, 2 * i + 1});
        worker_count_override workers(c.workers);
        EXPECT_EQ(stripes_of(image, c.rect, c.split_columns), c.expected);
    }
}

// One handed-out range: its pixel offset, its length as the iterator distance, and the row of its
// first pixel.
struct range {
    std::size_t offset;
    std::ptrdiff_t length;
    int first_row;
};

// The ranges one pass hands out, in the order of the rows: the fixed bands
// of the pixel-range form, or (chunk_rows given) the chunked form's chunks.
std::vector<range> ranges_of(grey& image, std::optional<int> chunk_rows = std::nullopt) {
    std::mutex lock;
    std::vector<range> seen;
    const auto note = [&](grey&, grey_iterator begin, grey_iterator end, std::size_t offset) {
        // The offset argument must match the begin iterator's own offset; the length is taken from
        // the distance between the iterators' current pointers.
        EXPECT_EQ(offset, std::size_t(begin.offset()));
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back({offset, end.current - begin.current, begin.y()});
    };
    if (chunk_rows)
        kv::image_threaded_process_in_chunks(image, *chunk_rows, note);
    else
        kv::image_threaded_process(image, note);
    // Sorts by offset, then length, so that the empty ranges at offset 0 come before a full range
    // that starts there.
    std::sort(seen.begin(), seen.end(), [](const range& a, const range& b) {
        return std::tie(a.offset, a.length) < std::tie(b.offset, b.length);
    });
    return seen;
}

// rows: first row and row count of each range, in order.
void expect_ranges(const std::vector<range>& seen, const std::vector<std::pair<int, int>>& rows, int width) {
    // Offset and length are given in whole rows times width. The first row is checked only for
    // non-empty ranges, since an empty range has no pixel to place.
    ASSERT_EQ(seen.size(), rows.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].offset, std::size_t(rows[i].first * width)) << i;
        EXPECT_EQ(seen[i].length, rows[i].second * width) << i;
        if (seen[i].length) {
            EXPECT_EQ(seen[i].first_row, rows[i].first) << i;
        }
    }
}

TEST(PixelRangeForm, CutsTheRowsIntoOneBandPerWorker) {
    struct range_case {
        const char* name;
        int workers, width, height;
        std::vector<std::pair<int, int>> rows;  // first row, row count
    };
    // 10 rows over 4 bands gives 2, 2, 2 and 4 rows. With 3 rows over 4 bands, the first three are
    // empty and the last holds all 3, yet every band is still called.
    const std::vector<range_case> cases = {
        {"remainder to the last", 4, 3, 10, {{0, 2}, {2, 2}, {4, 2}, {6, 4}}},
        {"fewer rows than workers", 4, 5, 3, {{0, 0}, {0, 0}, {0, 0}, {0, 3}}},
        {"no rows", 3, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
        {"one worker", 1, 7, 5, {{0, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worker_count_override workers(c.workers);
        grey image(c.width, c.height, true);
        expect_ranges(ranges_of(image), c.rows, c.width);
    }
}

TEST(PixelRangeForm, TheSingleWorkerInstanceRunsOneBand) {
    worker_count_override workers(6);
    grey image(4, 9, true);
    std::atomic<int> calls{0};
    // The template argument 1 selects a single-worker instance, so one call covers all 4 × 9 = 36
    // pixels even though the override asks for 6.
    kv::image_threaded_process<kv::image_simple<1, unsigned char>, 1>(
        image, [&](grey&, grey_iterator begin, grey_iterator end, std::size_t offset) {
            ++calls;
            EXPECT_EQ(offset, 0u);
            EXPECT_EQ(end.current - begin.current, 36);
        });
    EXPECT_EQ(calls, 1);
}

// Row by row of a 24-row image, a pass over another image, both of one form
// (chunked or fixed bands), with more bands than the pool has workers: the
// inner passes must not wait for the workers their own callers hold. The
// rows whose inner pass wrote every pixel.
int rows_with_whole_inner_passes(bool chunked) {
    // More bands than the machine has threads, so a pass inside a band cannot count on a free
    // worker.
    worker_count_override workers(int(std::thread::hardware_concurrency()) * 2 + 3);
    const auto run = [chunked](grey& image, const kv::detail::pixel_range_fn<kv::image_simple<1, unsigned char>>& fn) {
        if (chunked)
            kv::image_threaded_process_in_chunks(image, 1, fn);
        else
            kv::image_threaded_process(image, fn);
    };
    // One pixel per row, so the outer iterator steps once per row and each step starts a full
    // inner pass.
    grey outer(1, 24, true);
    std::atomic<int> written{0};
    run(outer, [&](grey&, grey_iterator begin, grey_iterator end, std::size_t) {
        for (auto it = begin; it != end; ++it) {
            grey inner(2, 40, true);
            run(inner, [](grey&, grey_iterator b, grey_iterator e, std::size_t) {
                for (auto i = b; i != e; ++i) *i.get() = 7;
            });
            // Returns on the first unwritten pixel, which leaves that row out of the count.
            for (int64_t k = 0; k < inner.image.count(); ++k)
                if (inner.image.data()[k] != 7) return;
            ++written;
        }
    });
    return written;
}

// The bands share one pool: passes inside a band; and a failure of the band
// that the caller runs itself reaches it after the other bands have ended.
TEST(PixelRangeForm, PassesInsideABandAndTheCallersOwnBand) {
    // The fixed-band form must complete all 24 nested passes.
    EXPECT_EQ(rows_with_whole_inner_passes(false), 24);

    worker_count_override four(4);
    grey image(8, 8, true);
    std::atomic<int> completed{0};
    // 8 rows over 4 bands gives 2 rows (16 pixels) each; offset 48 is row 6, the fourth band.
    // completed = 3 shows the other three bands ended before the throw reached the caller.
    EXPECT_THROW(kv::image_threaded_process(image,
                                            [&](grey&, grey_iterator, grey_iterator, std::size_t offset) {
                                                if (offset == 48) throw kv::exception("last band");
                                                std::this_thread::yield();
                                                ++completed;
                                            }),
                 kv::exception);
    EXPECT_EQ(completed, 3);
}

// The chunked form: every row in exactly one chunk, chunks of the asked
// size from row 0 on (the last one shorter), whatever the worker count; and
// a worker that is held up leaves its share to the others.
TEST(ChunkedForm, EveryRowOnceInChunksOfTheAskedSize) {
    struct chunk_case {
        const char* name;
        int workers, width, height, chunk_rows;
        std::vector<std::pair<int, int>> rows;  // first row, row count
    };
    // 10 rows in chunks of 3 gives 3, 3, 3 and 1. A chunk size of 0 is treated as 1. With more
    // workers than chunks, only 3 chunks are still handed out, and no rows give no calls.
    const std::vector<chunk_case> cases = {
        {"remainder in the last chunk", 3, 4, 10, 3, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {"more workers than chunks", 8, 2, 5, 2, {{0, 2}, {2, 2}, {4, 1}}},
        {"one chunk", 4, 3, 5, 9, {{0, 5}}},
        {"chunk size below one is one row", 2, 1, 3, 0, {{0, 1}, {1, 1}, {2, 1}}},
        {"one worker", 1, 6, 4, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"no rows", 4, 0, 0, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worker_count_override workers(c.workers);
        grey image(c.width, c.height, true);
        expect_ranges(ranges_of(image, c.chunk_rows), c.rows, c.width);
    }
}

TEST(ChunkedForm, AHeldUpWorkerLeavesItsShareToTheOthers) {
    // The first chunk to start waits until every other chunk is done: with
    // one fixed band per worker it would wait for ever, as its band holds
    // rows that nobody else may take (the wait gives up after a minute, so
    // that such a fault fails instead of hanging the run).
    worker_count_override workers(4);
    // 40 rows, each a one-row chunk, over 4 workers.
    grey image(2, 40, true);
    constexpr int chunks = 40;
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> others_done{false};
    kv::image_threaded_process_in_chunks(image, 1, [&](grey&, grey_iterator begin, grey_iterator, std::size_t) {
        // Only the first chunk to start sees started as 0 and waits.
        if (started++ == 0) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (finished.load() < chunks - 1 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::yield();
            // True only if all 39 other chunks finished while the first one waited.
            others_done = finished.load() == chunks - 1;
        }
        *begin.get() = 1;
        ++finished;
    });
    EXPECT_TRUE(others_done);
    EXPECT_EQ(finished, chunks);
    for (int y = 0; y < 40; ++y) EXPECT_EQ(image.image.data_row(y)[0], 1) << y;
}

TEST(ChunkedForm, AFailureReachesTheCallerAfterEveryStartedChunkHasEnded) {
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        worker_count_override count(workers);
        // 1000 one-row chunks; only the chunk at offset 0 throws.
        grey image(1, 1000, true);
        std::atomic<int> calls{0}, running{0};
        EXPECT_THROW(kv::image_threaded_process_in_chunks(image, 1,
                                                          [&](grey&, grey_iterator, grey_iterator, std::size_t offset) {
                                                              ++calls;
                                                              ++running;
                                                              std::this_thread::yield();
                                                              --running;
                                                              if (offset == 0) throw kv::exception("chunk refused");
                                                          }),
                     kv::exception);
        // No chunk may still be inside the callback once the exception reaches the caller.
        EXPECT_EQ(running, 0);
        // Alone, the caller takes chunk 0 first and takes no other after it.
        if (workers == 1) {
            EXPECT_EQ(calls, 1);
        }
        // The pool serves the next call.
        calls = 0;
        // Chunks of 100 rows over 1000 rows give 10 calls, which shows the pool still works after
        // the failure.
        kv::image_threaded_process_in_chunks(image, 100,
                                             [&](grey&, grey_iterator, grey_iterator, std::size_t) { ++calls; });
        EXPECT_EQ(calls, 10);
    }
}

TEST(ChunkedForm, PassesInsideAChunk) {
    EXPECT_EQ(rows_with_whole_inner_passes(true), 24);
}

// 8-bit bitmaps pad their rows to 4 bytes: positions must come from the pitch.
TEST(PixelRangeForm, PaddedRowsGiveTruePositionsAndSkipThePadding) {
    for (int workers : {1, 2, 3}) {
        worker_count_override count(workers);
        bitmap image;
        // An 8-bit 3 × 5 bitmap has a pitch of 4 bytes, so a position taken from a plain pixel
        // count would drift by one per row.
        image.image = kv::image_freeimage(3, 5, kv::pixel_w{0});
        ASSERT_EQ(image.image.bytes_per_line(), 4);
        std::atomic<int> visited{0};
        kv::image_threaded_process(image, [&](bitmap&, bitmap_iterator begin, bitmap_iterator end, std::size_t) {
            for (auto it = begin; it != end; ++it) {
                // The iterator's x must stay inside the 3 real columns, never reaching the padding
                // byte.
                EXPECT_LT(it.x(), 3);
                *it.get() = static_cast<unsigned char>(it.y() * 10 + it.x() + 1);
                ++visited;
            }
        });
        EXPECT_EQ(visited, 15);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 3; ++x) EXPECT_EQ(*image.image.get_byte(x, y), y * 10 + x + 1) << x << "," << y;
            // The fourth byte of each row is padding and must still be 0 after the pass.
            EXPECT_EQ(image.image.data_row(y)[3], 0) << "padding of row " << y;
        }
    }
}

// One stripe of the pass throws; the others still end before the caller sees
// the exception, and the instance serves the next call.
template <typename Thrown>
void expect_carried_to_caller(const std::function<void()>& thrower) {
    worker_count_override workers(4);
    grey image(8, 8, true);
    std::atomic<int> completed{0};
    auto rect_stripe = [&](grey&, QRect stripe) {
        // 8 rows over 4 stripes gives 2 rows each, so top 2 is the second stripe.
        if (stripe.top() == 2) thrower();
        std::this_thread::yield();
        ++completed;
    };
    EXPECT_THROW(kv::image_threaded_process(image, QRect(0, 0, 8, 8), rect_stripe), Thrown);
    EXPECT_EQ(completed, 3);

    completed = 0;
    auto range_stripe = [&](grey&, grey_iterator, grey_iterator, std::size_t offset) {
        // 16 = row 2 × width 8, the start of the second band.
        if (offset == 16) thrower();
        std::this_thread::yield();
        ++completed;
    };
    EXPECT_THROW(kv::image_threaded_process(image, range_stripe), Thrown);
    EXPECT_EQ(completed, 3);

    completed = 0;
    // A clean pass right after the failure must run all 4 stripes.
    kv::image_threaded_process(image, QRect(0, 0, 8, 8), [&](grey&, QRect) { ++completed; });
    EXPECT_EQ(completed, 4);
}

TEST(Passes, AnExceptionOfOneStripeReachesTheCaller) {
    {
        SCOPED_TRACE("failed check");
        // A failed KV_ASSERT is expected to reach the caller as std::string.
        expect_carried_to_caller<std::string>([] { KV_ASSERT(1 == 2); });
    }
    {
        SCOPED_TRACE("kv::exception");
        expect_carried_to_caller<kv::exception>([] { throw kv::exception("stripe refused"); });
    }
    {
        SCOPED_TRACE("allocation");
        expect_carried_to_caller<std::bad_alloc>([] { throw std::bad_alloc(); });
    }
}

// Two callers share the instance's pool. Each pass must return only when its
// own stripes are written, even while the other caller's stripes run or fail.
TEST(Passes, TwoCallersOfOneInstanceAreBothServed) {
    worker_count_override workers(4);
    constexpr int rounds = 150;
    // Each thread runs 150 rounds on its own 37 × 23 image and alternates row and column splits.
    // The second thread makes stripe top 0 throw every third round. wrong counts a throw where
    // none was planned, a missing planned throw, or any pixel left without the round's value after
    // either pass.
    auto caller = [](int seed, bool with_failures, std::atomic<int>& wrong) {
        grey image(37, 23, true);
        for (int round = 0; round < rounds; ++round) {
            const auto value = static_cast<unsigned char>(seed + round);
            const bool fail = with_failures && round % 3 == 0;
            try {
                kv::image_threaded_process(
                    image, QRect(0, 0, 37, 23),
                    [value, fail](grey& target, QRect stripe) {
                        std::this_thread::yield();
                        for (int y = stripe.top(); y <= stripe.bottom(); ++y)
                            for (int x = stripe.left(); x <= stripe.right(); ++x) target.image.data_row(y)[x] = value;
                        if (fail && stripe.top() == 0) throw kv::exception("planned");
                    },
                    round % 2 == 1);
                if (fail) ++wrong;
            } catch (const kv::exception&) {
                if (!fail) ++wrong;
            }
            for (int64_t i = 0; i < image.image.count(); ++i)
                if (image.image.data()[i] != value) {
                    ++wrong;
                    break;
                }
            // A pixel-range pass follows on the same image, writing value + 1, so both forms run
            // against the other thread's work.
            kv::image_threaded_process(image, [value](grey&, grey_iterator begin, grey_iterator end, std::size_t) {
                for (auto it = begin; it != end; ++it) *it.get() = static_cast<unsigned char>(value + 1);
            });
            for (int64_t i = 0; i < image.image.count(); ++i)
                if (image.image.data()[i] != static_cast<unsigned char>(value + 1)) {
                    ++wrong;
                    break;
                }
        }
    };
    std::atomic<int> wrong_a{0}, wrong_b{0};
    {
        std::thread a(caller, 0, false, std::ref(wrong_a));
        std::thread b(caller, 100, true, std::ref(wrong_b));
        a.join();
        b.join();
    }
    EXPECT_EQ(wrong_a, 0);
    EXPECT_EQ(wrong_b, 0);
}

TEST(AverageColor, MeanOfEachChannelMadeOpaque) {
    using crossbreed = kv::image_unified<kv::image_crossbreed>;
    worker_count_override workers(3);
    crossbreed one(1, 1, false);
    *one.image.pixel_clamped(0, 0) = kv::pixel_argb(0x00, 10, 20, 30);
    EXPECT_EQ(one.average_color().value, kv::pixel_argb(0xFF, 10, 20, 30).value);

    crossbreed empty;
    // An image with no pixels averages to opaque black.
    EXPECT_EQ(empty.average_color().value, 0xFF000000u);

    crossbreed four(2, 2, true);
    const uint8_t reds[4] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) *four.image.pixel_clamped(i % 2, i / 2) = kv::pixel_argb(0x10, reds[i], 255, 0);
    // Reds 1, 2, 2, 2 give 7 / 4 = 1.75, and the expected red of 1 means the mean is truncated;
    // green stays 255 and blue 0.
    EXPECT_EQ(four.average_color().value, kv::pixel_argb(0xFF, 1, 255, 0).value);
}

}  // namespace
