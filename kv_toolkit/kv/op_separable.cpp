/*
 * Runs a separable filter on an image in place, in two passes. A row pass reads the image into a
 * temporary of the same size and depth, and a column pass writes the temporary back into the
 * image. Each pass is split into stripes over worker threads. A missing pass becomes a plain copy,
 * so the column stage still has data and something is written back into the image. The file also
 * holds the radius limit and the per-radius constants of the box and adjacent rules.
 */
#include "kv/op_separable.h"

#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <cstring>
#include <string>

namespace kv::detail {

void check_filter_radius(int64_t radius) {
    if (radius > max_filter_radius)
        throw kv::exception("ERROR: radius above " + std::to_string(max_filter_radius) + " is not supported.");
}

// q is the weight of each of the 2*radius+1 taps; radius 2 gives q = 0.2.
box_rule::box_rule(int radius) : q(1.0f / float(2 * radius + 1)) {}

adjacent1_rule::adjacent1_rule(int radius) {
    // n is the largest sum of 2*radius+1 bytes; radius 1 gives n = 765, s1 = 1/3, c = 382.5 and s2
    // = 255/382.5 ≈ 0.667.
    const float n = float(255 * (2 * radius + 1));
    s1 = 255.0f / n;
    c = 0.5f * n;
    s2 = 255.0f / (n - c);
}

adjacent4_rule::adjacent4_rule(int radius) {
    const int32_t full = 255 * (2 * radius + 1);
    // half is full / 2 truncated; radius 1 gives full = 765, half = 382 and scale = 255/383.
    half = int32_t(float(full) * 0.5f);
    scale = 255.0f / float(full - half);
}

namespace {

void copy_rows(const const_image_rows& from, const image_rows& to) {
    // Only width times pixel bytes are copied per row, so row padding is not written.
    const std::size_t bytes = std::size_t(from.width) * std::size_t(from.bytes_per_pixel);
    for (int64_t y = 0; y < from.height; ++y) std::memcpy(to.row(y), from.row(y), bytes);
}

const_image_rows as_const(const image_rows& r) {
    return {r.first, r.pitch, r.width, r.height, r.bytes_per_pixel};
}

template <int N>
void run_with(const image_rows& image, const window_pass& row_pass, const window_pass& column_pass,
              bool row_pass_one_worker, scoped_timer& timer) {
    using temporary_type = image_unified<image_simple<N, unsigned char>>;
    temporary_type temporary(image_simple<N, unsigned char>(image.width, image.height));
    const image_rows temp = rows_of(temporary.image);
    timer.add_step("init");
    const QRect whole(QPoint(0, 0), QPoint(image.width - 1, image.height - 1));

    if (row_pass) {
        scoped_timer pass_timer("rows", false);
        const const_image_rows source = as_const(image);
        // Row stripes pass their top and bottom rows, while the column pass receives a left and
        // right column range instead.
        auto stripe = [&](temporary_type&, QRect s) { row_pass(source, temp, s.top(), s.bottom()); };
        if (row_pass_one_worker)
            image_threaded_process<image_simple<N, unsigned char>, 1>(temporary, whole, stripe);
        else
            image_threaded_process<image_simple<N, unsigned char>, 0>(temporary, whole, stripe);
    } else {
        // Without a row pass the image is copied into the temporary, so the column pass or the
        // copy back finds the source pixels there.
        copy_rows(as_const(image), temp);
    }
    timer.add_step("rows");

    if (column_pass) {
        scoped_timer pass_timer("columns", false);
        const const_image_rows source = as_const(temp);
        image_threaded_process<image_simple<N, unsigned char>, 0>(
            temporary, whole, [&](temporary_type&, QRect s) { column_pass(source, image, s.left(), s.right()); }, true);
    } else {
        copy_rows(as_const(temp), image);
    }
    timer.add_step("columns");
}

}  // namespace

void run_separable(const image_rows& image, const window_pass& row_pass, const window_pass& column_pass,
                   bool row_pass_one_worker, scoped_timer& timer) {
    // Any pixel size other than 1 is run as 4 bytes.
    if (image.empty()) return;
    if (image.bytes_per_pixel == 1)
        run_with<1>(image, row_pass, column_pass, row_pass_one_worker, timer);
    else
        run_with<4>(image, row_pass, column_pass, row_pass_one_worker, timer);
}

}  // namespace kv::detail
