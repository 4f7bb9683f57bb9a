// Box blur. The work lies in kv/op_separable.h and the column kernels; this
// file holds the fronts, the rules of the scalar parts and the 4-byte row
// pass.

#include "kv/op_blur_box.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/op_separable.h"
#include "kv/simd.h"

#include <type_traits>

namespace kv {

namespace detail {

namespace {

using column_kernel = std::size_t (*)(const box_rule&, int32_t*, const unsigned char*, const unsigned char*,
                                      const unsigned char*, unsigned char*, std::size_t);
// One row of a column stripe (or of a transposed block of rows): the
// kernel, then the scalar rule for what it left.
auto column_step(const box_rule& rule, column_kernel kernel) {
    // The returned step holds rule by reference, so rule must outlive every call; the passes below
    // hand it the copy their own lambda holds.
    return [&rule, kernel](int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                           const unsigned char* centre, unsigned char* out, std::size_t n) {
        // The kernel does a vector-sized prefix and returns where it stopped. The loop finishes in
        // the kernels' order: first it writes the mean of the current sum, then it slides the sum
        // by the entering minus the leaving byte.
        for (std::size_t i = kernel(rule, sums, enter, leave, centre, out, n); i < n; ++i) {
            out[i] = box_mean(rule, sums[i]);
            sums[i] += int32_t(enter[i]) - int32_t(leave[i]);
        }
    };
}

// The sample reader for the shared window code: byte i of one row, widened to int32_t.
int32_t byte_sample(const unsigned char* row, int64_t i) {
    return row[i];
}

// Blocks of 16 (SSE2) or 32 (AVX2) rows run through the column kernel,
// transposed; the rows left over one at a time.
window_pass row_pass_bpp1(const box_rule& rule, int radius, column_kernel kernel, int block) {
    return
        [rule, radius, kernel, block](const const_image_rows& source, const image_rows& target, int first, int last) {
            rows_by_transposition(source, target, first, last, radius, block, -1, &byte_sample,
                                  column_step(rule, kernel), [&](int64_t y) {
                                      // One row through row_window, writing box_mean of each
                                      // window sum.
                                      const unsigned char* in = source.row(y);
                                      unsigned char* out = target.row(y);
                                      row_window(
                                          radius, source.width, [in](int64_t x) { return int32_t(in[x]); },
                                          [out, &rule](int64_t x, int32_t sum) { out[x] = box_mean(rule, sum); });
                                  });
        };
}

window_pass row_pass_bpp4(const box_rule& rule, int radius, bool scalar) {
    return [rule, radius, scalar](const const_image_rows& source, const image_rows& target, int first, int last) {
        // first and last are both included.
        for (int64_t y = first; y <= last; ++y) {
            const unsigned char* in = source.row(y);
            // Under the scalar choice each of the four channels is filtered on its own, reading
            // byte c of every pixel.
            if (scalar) {
                unsigned char* out = target.row(y);
                for (int c = 0; c < 4; ++c)
                    row_window(
                        radius, source.width, [in, c](int64_t x) { return int32_t(in[4 * x + c]); },
                        [out, c, &rule](int64_t x, int32_t sum) { out[4 * x + c] = box_mean(rule, sum); });
                continue;
            }
            // Otherwise only each channel's starting window is summed here. box_row_bpp4_sse2
            // slides all four sums at once along the row, also when the AVX2 kernels were chosen.
            int32_t first_sum[4];
            for (int c = 0; c < 4; ++c)
                first_sum[c] =
                    first_window(radius, source.width, [in, c](int64_t x) { return int32_t(in[4 * x + c]); });
            box_row_bpp4_sse2(rule, first_sum, in, target.row(y), source.width, radius);
        }
    };
}

window_pass column_pass(const box_rule& rule, int radius, column_kernel kernel) {
    return [rule, radius, kernel](const const_image_rows& source, const image_rows& target, int first, int last) {
        // Here first and last count pixel columns and become a byte offset and a byte count.
        // Columns 10 to 19 of a 4-byte image give offset 40 and count 40, and each byte is
        // filtered as a column of its own.
        const int bytes = source.bytes_per_pixel;
        column_window(source, target, int64_t(first) * bytes, int64_t(last - first + 1) * bytes, 1, radius,
                      &byte_sample, column_step(rule, kernel));
    };
}

}  // namespace

void blur_box_rows(const image_rows& image, int radius, bool rows, bool columns, bool avx2) {
    // With a radius of 0 or less, or both directions off, nothing is checked, timed or set up.
    if (radius <= 0 || (!rows && !columns)) return;
    check_filter_radius(radius);
    const bool four = image.bytes_per_pixel == 4;
    scoped_timer timer(four ? "blur_box_bpp4 total blur" : "blur_box_bpp1 total blur", false);
    const box_rule rule(radius);
    // The SSE2 fronts run the scalar code alone when the scalar choice is on.
    const bool scalar = !avx2 && use_scalar_kernels();
    const column_kernel kernel = scalar ? &no_vector_kernel<column_kernel>::run
                                 : avx2 ? &box_columns_avx2
                                        : &box_columns_sse2;
    window_pass horizontal, vertical;
    // A direction left off keeps its window_pass default-constructed. Both go to run_separable
    // together with whether the pixels are 4 bytes.
    if (rows)
        horizontal = four     ? row_pass_bpp4(rule, radius, scalar)
                     : scalar ? row_pass_bpp1(rule, radius, kernel, 0)
                              : row_pass_bpp1(rule, radius, kernel, avx2 ? 32 : 16);
    if (columns) vertical = column_pass(rule, radius, kernel);
    run_separable(image, horizontal, vertical, four, timer);
}

}  // namespace detail

namespace {

template <typename T>
image_rows checked_rows(image_unified<T>& img) {
    // kv::image_crossbreed is checked for 4-byte pixels before its rows are taken; the other
    // containers go straight to their rows.
    if constexpr (std::is_same_v<T, image_crossbreed>) check_word_pixels(rows_of(static_cast<const T&>(img.image)));
    return rows_of(img.image);
}

}  // namespace

// The fronts differ only in the instruction set flag they pass and in the pixel-size check run
// first. The image_simple ones run none, since their type fixes the pixel size.
void blur_box_bpp1_sse2(image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns) {
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, false);
}
void blur_box_bpp1_avx2(image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns) {
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, true);
}
void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows,
                                bool columns) {
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, false);
}
void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows,
                                bool columns) {
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, true);
}
void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns) {
    detail::blur_box_rows(checked_rows(img), radius, rows, columns, false);
}
void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns) {
    detail::blur_box_rows(checked_rows(img), radius, rows, columns, true);
}
void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns) {
    // The pixel size of image_freeimage is known only at run time, so the 4-byte fronts check it
    // themselves.
    check_word_pixels(rows_of(static_cast<const image_freeimage&>(img.image)));
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, false);
}
void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns) {
    check_word_pixels(rows_of(static_cast<const image_freeimage&>(img.image)));
    detail::blur_box_rows(rows_of(img.image), radius, rows, columns, true);
}

template <typename T>
void blur_box_bpp1(image_unified<T>& image, int radius, bool rows, bool columns) {
    // The assertion runs before the radius test, so it also runs for radius <= 0.
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==1||img.bytes_per_pixel()==4);
    // clang-format on
    if (radius <= 0) return;
    // The instruction set is chosen here, once per call, by kv::use_avx2.
    if (use_avx2())
        blur_box_bpp1_avx2(image, radius, rows, columns);
    else
        blur_box_bpp1_sse2(image, radius, rows, columns);
}

template <typename T>
void blur_box_bpp4(image_unified<T>& image, int radius, bool rows, bool columns) {
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==4);
    // clang-format on
    if (radius <= 0) return;
    const bool avx2 = use_avx2();
    // The branch is fixed at compile time by T. Of the instantiations below, the last branch
    // serves only image_freeimage.
    if constexpr (std::is_same_v<T, image_simple<4, unsigned char>>) {
        avx2 ? blur_box_bpp4_avx2_simple4(image, radius, rows, columns)
             : blur_box_bpp4_sse2_simple4(image, radius, rows, columns);
    } else if constexpr (std::is_same_v<T, image_crossbreed>) {
        avx2 ? blur_box_bpp4_avx2_crossbreed(image, radius, rows, columns)
             : blur_box_bpp4_sse2_crossbreed(image, radius, rows, columns);
    } else {
        avx2 ? blur_box_bpp4_avx2_freeimage(image, radius, rows, columns)
             : blur_box_bpp4_sse2_freeimage(image, radius, rows, columns);
    }
}

// The only instantiations: blur_box_bpp1 for 1-byte simple images and blur_box_bpp4 for the three
// 4-byte containers.
template void blur_box_bpp1(image_unified<image_simple<1, unsigned char>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_simple<4, unsigned char>>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_crossbreed>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_freeimage>&, int, bool, bool);

template <typename Impl>
void image_unified<Impl>::blur_box(int radius, bool rows, bool columns) {
    // The crossbreed check comes before the radius test, so it runs even for radius <= 0.
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(rows_of(static_cast<const Impl&>(image)));
    if (radius <= 0) return;
    if constexpr (std::is_same_v<Impl, image_simple<1, unsigned char>>) {
        blur_box_bpp1(*this, radius, rows, columns);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // A bitmap's pixel size is read at run time. Sizes other than 1 and 4 are refused and 4
        // takes the 4-byte template. Size 1 goes straight to blur_box_rows, since blur_box_bpp1 is
        // instantiated only for image_simple<1>.
        const int bytes = image.bytes_per_pixel();
        if (bytes != 1 && bytes != 4) refuse_pixel_size("box blur", "1 or 4");
        if (bytes == 4)
            blur_box_bpp4(*this, radius, rows, columns);
        else  // 8-bit bitmaps: the 1-byte filter over the scan lines
            detail::blur_box_rows(rows_of(image), radius, rows, columns, use_avx2());
    } else {
        // Every other container of the list goes to the 4-byte template.
        blur_box_bpp4(*this, radius, rows, columns);
    }
}

// Instantiates blur_box for each container of the 1-or-4-byte list.
#define KV_BLUR_BOX(Impl) template void image_unified<Impl>::blur_box(int, bool, bool);
KV_IMAGE_CONTAINERS_1_OR_4(KV_BLUR_BOX)
#undef KV_BLUR_BOX

}  // namespace kv
