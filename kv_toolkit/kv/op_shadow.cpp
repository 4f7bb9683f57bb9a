// Artificial shadow: the front and the kernel sequence. The two kernels
// differ only in their passes (op_shadow_sse2.cpp, op_shadow_avx2.cpp); the
// box blurs of the two chains choose their own kernels.

#include "kv/op_shadow.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"
#include "kv/op_blur_box.h"
#include "kv/op_separable.h"
#include "kv/op_shadow_passes.h"
#include "kv/simd.h"
#include "kv/task_completion.h"
#include "kv/thread_pool.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <type_traits>

namespace kv {

namespace detail {

// The product is taken in single precision and cut toward zero: longer side 1000 with fraction
// 0.0625 gives 62.5, so 62, and -0.0625 gives -62. NaN gives 0, and products beyond the int range
// take the nearest int, so int() only ever sees a value it can hold.
int shadow_pixels(int longer_side, float fraction) {
    const float p = float(longer_side) * fraction;
    // Only NaN compares unequal to itself.
    if (p != p) return 0;
    // 2147483648.0f is 2^31, the first float above INT_MAX; converting it or anything larger to
    // int would be undefined.
    if (p >= 2147483648.0f) return INT_MAX;
    if (p <= -2147483648.0f) return INT_MIN;
    return int(p);
}

namespace {

using mask_image = image_unified<image_simple<1, unsigned char>>;

// Byte counts of the timer steps, held to the int the steps take.
int step_bytes(int64_t bytes) {
    // The mask blurs report up to twelve bytes per pixel, so a large image can exceed INT_MAX;
    // such counts are held at INT_MAX rather than wrapping.
    return int(std::min<int64_t>(bytes, INT_MAX));
}

// Runs fn(first byte of the stripe, byte count) over row stripes of the mask.
template <typename Fn>
void over_mask_rows(mask_image& mask, const Fn& fn) {
    // Each stripe reaches fn as its top row, its row count and the rows of the whole mask, so fn
    // finds its bytes through rows.row(top).
    const image_rows rows = rows_of(mask.image);
    // An empty mask starts no workers.
    if (rows.empty()) return;
    image_threaded_process<image_simple<1, unsigned char>, 0>(
        mask, QRect(QPoint(0, 0), QPoint(rows.width - 1, rows.height - 1)),
        [&rows, &fn](mask_image&, QRect s) { fn(int64_t(s.top()), int64_t(s.bottom()) - s.top() + 1, rows); });
}

// offset is the row shift of the cut-out, widen the radius of its row-only blur; the other two are
// the radii of the mask and shadow blurs.
struct shadow_parameters {
    float strength;
    int offset, widen, cutout_radius, shadow_radius;
};

// Widens the silhouette along rows, sets every byte the blur touched to 255, then softens it with
// three blurs. With widen at or below 0 it is the plain thresholded alpha.
void cutout_chain(mask_image& cutout, const shadow_parameters& p, int64_t pixels) {
    scoped_timer timer("artificial shadow sub timer mask", true, uint64_t(pixels * 4));
    if (p.widen > 0) blur_box_bpp1(cutout, p.widen, true, false);
    timer.add_step("blur mask rows only", step_bytes(pixels * 2));
    unsigned char* m = cutout.image.data();
    // The threshold makes the widened edge solid, so the later blurs soften a full-strength shape
    // rather than an already faded one.
    for (int64_t i = 0; i < pixels; ++i) m[i] = m[i] != 0 ? 255 : 0;
    timer.add_step("mask threshold", step_bytes(pixels));
    if (p.cutout_radius > 0)
        for (int k = 0; k < 3; ++k) blur_box_bpp1(cutout, p.cutout_radius, true, true);
    timer.add_step("blur mask", step_bytes(pixels * 12));
}

// Blurs the alpha twice, scales it by the strength, then blurs once more, so the scaled halo is
// smoothed again.
void shadow_chain(mask_image& shadow, const shadow_parameters& p, const shadow_passes& passes, int64_t pixels) {
    scoped_timer timer("artificial shadow sub timer shadow", true, uint64_t(pixels * 4));
    if (p.shadow_radius > 0)
        for (int k = 0; k < 2; ++k) blur_box_bpp1(shadow, p.shadow_radius, true, true);
    timer.add_step("blur shadow", step_bytes(pixels * 8));
    over_mask_rows(shadow, [&](int64_t top, int64_t count, const image_rows& rows) {
        unsigned char* mask = rows.row(top);
        const auto n = std::size_t(count * rows.width);
        // The vector pass takes a leading part of the stripe; the scalar rule finishes the n -
        // done bytes after it with the same results.
        const std::size_t done = passes.strength(mask, n, p.strength);
        shadow_rules::strength(mask + done, n - done, p.strength);
    });
    timer.add_step("shadow strength", step_bytes(pixels));
    if (p.shadow_radius > 0) blur_box_bpp1(shadow, p.shadow_radius, true, true);
    timer.add_step("blur shadow", step_bytes(pixels * 4));
}

// The radii are checked before any mask is allocated, so a radius that is too large throws with
// the image untouched.
void shadow_sequence(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                     float mask_shift, float mask_row_blur, const shadow_passes& passes, thread_pool<void>& pool) {
    // The negated test also returns for a NaN strength.
    if (!(strength > 0.0f)) return;
    const int w = view.width, h = view.height;
    const int longer = std::max(w, h);
    const shadow_parameters p{std::min(strength, 255.0f), shadow_pixels(longer, mask_shift),
                              shadow_pixels(longer, mask_row_blur), shadow_pixels(longer, mask_blur),
                              shadow_pixels(longer, shadow_blur)};
    check_filter_radius(p.widen);
    check_filter_radius(p.cutout_radius);
    check_filter_radius(p.shadow_radius);

    // Negative sides count as 0, so pixels is never negative.
    const int64_t pixels = int64_t(std::max(w, 0)) * std::max(h, 0);
    scoped_timer timer("shadow_artificial", true, uint64_t(pixels * 4));
    if (view.data == nullptr || w <= 0 || h <= 0) return;
    auto* first = reinterpret_cast<unsigned char*>(view.data);
    // Bytes per image row, the padding pixels included; the mask rows are w bytes apart, so the
    // pixel index y * w also indexes the mask.
    const int64_t pitch = (int64_t(w) + view.padding) * 4;
    // Pixels of rows top .. top + count - 1 as runs: one when the rows lie
    // back to back.
    auto for_pixel_runs = [&](int64_t top, int64_t count, auto&& run) {
        if (view.padding == 0) {
            run(first + top * pitch, top * w, count * w);
        } else {
            for (int64_t y = top; y < top + count; ++y) run(first + y * pitch, y * w, int64_t(w));
        }
    };

    mask_image shadow(image_simple<1, unsigned char>(w, h));
    timer.add_step("alloc");
    over_mask_rows(shadow, [&](int64_t top, int64_t count, const image_rows& rows) {
        for_pixel_runs(top, count, [&](const unsigned char* px, int64_t at, int64_t n) {
            // Pixels are 4 bytes, so the scalar rest starts 4 * done bytes into the run but only
            // done bytes into the mask.
            const std::size_t done = passes.alpha_copy(px, rows.first + at, std::size_t(n));
            shadow_rules::alpha_copy(px + 4 * done, rows.first + at + done, std::size_t(n) - done);
        });
    });
    timer.add_step("copy alpha to create shadow image", step_bytes(pixels * 4));

    mask_image cutout(image_simple<1, unsigned char>(w, h));
    // Row y of the cut-out takes shadow row y + offset: with offset 3, row 0 gets row 3, so the
    // silhouette moves up 3 rows and the last 3 rows are zero. A negative offset moves it down.
    for (int64_t y = 0; y < h; ++y) {
        const int64_t from = y + p.offset;
        unsigned char* to = cutout.image.data_row(int(y));
        if (from >= 0 && from < h)
            std::memcpy(to, shadow.image.data_row(int(from)), std::size_t(w));
        else
            std::memset(to, 0, std::size_t(w));
    }
    timer.add_step("copy shifted mask", step_bytes(pixels * 4));

    // The two chains of this call; the pool may hold other callers' chains.
    task_completion done(2);
    // Each chain reports its end, with any exception, through done, so the wait below always
    // returns and never waits on other callers' tasks.
    auto chain = [&done](auto&& work) {
        return [&done, work](kv::thread&) {
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            done.tasks_ended(1, error);
        };
    };
    // started counts the chains that were queued; if enqueue throws, the remaining 2 - started are
    // marked ended with that exception.
    int started = 0;
    try {
        pool.enqueue(chain([&] { cutout_chain(cutout, p, pixels); }));
        ++started;
        pool.enqueue(chain([&] { shadow_chain(shadow, p, passes, pixels); }));
        ++started;
    } catch (...) {
        // A chain already queued still refers to this call: wait for it.
        done.tasks_ended(2 - started, std::current_exception());
    }
    // Both chains refer to the local masks and parameters, so the call must not leave before they
    // end; an exception is rethrown only here, before the image is written.
    done.wait_and_rethrow();
    timer.add_step("blur shadow and mask");

    // Runs only after both chains, and writes only into the shadow mask.
    over_mask_rows(shadow, [&](int64_t top, int64_t count, const image_rows& rows) {
        unsigned char* into = rows.row(top);
        const unsigned char* cut = cutout.image.data_row(int(top));
        const auto n = std::size_t(count * rows.width);
        const std::size_t done = passes.combine(into, cut, n);
        shadow_rules::combine(into + done, cut + done, n - done);
    });
    timer.add_step("combine shadow image with the mask", step_bytes(pixels * 2));

    // The last step, and the only one that writes the caller's pixels.
    over_mask_rows(shadow, [&](int64_t top, int64_t count, const image_rows& rows) {
        for_pixel_runs(top, count, [&](unsigned char* px, int64_t at, int64_t n) {
            const std::size_t done = passes.apply(px, rows.first + at, std::size_t(n));
            shadow_rules::apply(px + 4 * done, rows.first + at + done, std::size_t(n) - done);
        });
    });
    timer.add_step("apply shadow to image", step_bytes(pixels * 4));
}

}  // namespace

}  // namespace detail

void shadow_artificial_sse2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_row_blur) {
    // One pool of two threads per kernel, built on the first call.
    static thread_pool<void> pool(2);
    detail::shadow_sequence(view, strength, shadow_blur, mask_blur, mask_shift, mask_row_blur,
                            detail::shadow_passes_sse2(), pool);
}

void shadow_artificial_avx2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_row_blur) {
    static thread_pool<void> pool(2);
    detail::shadow_sequence(view, strength, shadow_blur, mask_blur, mask_shift, mask_row_blur,
                            detail::shadow_passes_avx2(), pool);
}

// Requires 4-byte pixels; a non-positive strength returns before the kernel is chosen. Bitmaps
// supply their own ARGB view, the simple and crossbreed images a view of their first row with no
// padding.
template <typename Impl>
void image_unified<Impl>::shadow_artificial(float strength, float shadow_blur, float mask_blur, float mask_shift,
                                            float mask_row_blur) {
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(rows_of(static_cast<const Impl&>(image)));
    const auto bytes_per_pixel = [this] { return pixel_size_of(static_cast<const Impl&>(image)); };
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bytes_per_pixel()==4);
    // clang-format on
    if (!(strength > 0.0f)) return;
    image_access<pixel_argb> view;
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        view = image.to_image_access_argb32();
    } else if constexpr (std::is_same_v<Impl, image_simple<4, unsigned char>> ||
                         std::is_same_v<Impl, image_crossbreed>) {
        const image_rows rows = rows_of(image);
        if (!rows.empty()) view = {reinterpret_cast<pixel_argb*>(rows.first), rows.width, rows.height, 0};
    }
    // The choice is made on every call, so both kernels' pools can exist.
    if (use_avx2())
        shadow_artificial_avx2(view, strength, shadow_blur, mask_blur, mask_shift, mask_row_blur);
    else
        shadow_artificial_sse2(view, strength, shadow_blur, mask_blur, mask_shift, mask_row_blur);
}

// One instance of the member for each container the macro lists.
#define KV_SHADOW(Impl) template void image_unified<Impl>::shadow_artificial(float, float, float, float, float);
KV_IMAGE_CONTAINERS_1_OR_4(KV_SHADOW)
#undef KV_SHADOW

}  // namespace kv
