// Shrink from transparent: the fronts and the 1-byte erosion. The 4-byte
// kernels run the transparent-adjacent passes under their own timer name.

#include "kv/op_shrink.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/op_filter_rows.h"
#include "kv/op_separable.h"
#include "kv/op_transparent_adjacent.h"
#include "kv/simd.h"

#include <type_traits>

namespace kv {

namespace {

using column_kernel = std::size_t (*)(int32_t*, const unsigned char*, const unsigned char*, unsigned char*,
                                      std::size_t);

// Sample function of both passes: 1 where the byte is 0, else 0, so each running sum counts the
// zeros in its window instead of adding byte values.
int32_t is_zero(const unsigned char* row, int64_t i) {
    return row[i] == 0;
}

// One row of a column stripe (or of a transposed block of rows): the kernel
// clears out where the window holds a zero, the scalar rule does the rest.
auto column_step(column_kernel kernel) {
    // The vector kernel takes a prefix of the n columns and returns how many it did, and the loop
    // finishes the rest. The centre row is unused. Each sum is read before it moves, so it covers
    // the current row's window.
    return [kernel](int32_t* sums, const unsigned char* enter, const unsigned char* leave, const unsigned char*,
                    unsigned char* out, std::size_t n) {
        for (std::size_t i = kernel(sums, enter, leave, out, n); i < n; ++i) {
            // Only ever writes 0: a column with no zero in its window keeps whatever byte out
            // already holds, which is how pixels outside the erosion keep their exact values.
            if (sums[i] != 0) out[i] = 0;
            // Example: sums 1, enter 7, leave 0 clears out above and makes sums 1 + 0 - 1 = 0, so
            // the next row is kept unless a zero enters.
            sums[i] += int32_t(enter[i] == 0) - int32_t(leave[i] == 0);
        }
    };
}

// The row pass writes 255 where no zero lies in the window: the column step
// over transposed blocks of 16 (SSE2) or 32 (AVX2) rows, on a buffer of 255;
// the rows left over one at a time.
detail::window_pass row_pass(int radius, column_kernel kernel, int block) {
    // column_step only ever clears, which is why the fill must be 255: a cell stays 255 only if no
    // zero lies in its window. Block 0 goes with the scalar choice, while 16 and 32 match the
    // column widths of the SSE2 and AVX2 kernels' steps.
    return [radius, kernel, block](const const_image_rows& source, const image_rows& target, int first, int last) {
        detail::rows_by_transposition(source, target, first, last, radius, block, 255, &is_zero, column_step(kernel),
                                      [&](int64_t y) {
                                          const unsigned char* in = source.row(y);
                                          unsigned char* out = target.row(y);
                                          // A leftover row: the zero count along it decides 0 or
                                          // 255, so the temporary is a 0/255 mask, not the source
                                          // bytes.
                                          detail::row_window(
                                              radius, source.width, [in](int64_t x) { return int32_t(in[x] == 0); },
                                              [out](int64_t x, int32_t zeros) { out[x] = zeros == 0 ? 255 : 0; });
                                      });
    };
}

detail::window_pass column_pass(int radius, column_kernel kernel) {
    // Rows first..last, a count of last - first + 1 (first 0, last 99 gives 100), at 1 byte per
    // pixel, with the same zero count and column_step as the row pass.
    return [radius, kernel](const const_image_rows& source, const image_rows& target, int first, int last) {
        detail::column_window(source, target, first, int64_t(last - first + 1), 1, radius, &is_zero,
                              column_step(kernel));
    };
}

void erode(const image_rows& image, int radius, bool avx2) {
    // Returns before the radius check and the timer, so a radius of 0 or below never throws.
    if (radius <= 0) return;
    detail::check_filter_radius(radius);
    scoped_timer timer("shrink_from_transparent_bpp1 total shrink", false);
    // The SSE2 fronts run the scalar code alone when the scalar choice is on.
    const bool scalar = !avx2 && use_scalar_kernels();
    // Kernel and block follow the same flags: the no-vector kernel with block 0, the 32-column
    // kernel with 32, and the 16-column kernel with 16.
    const column_kernel kernel = scalar ? &detail::no_vector_kernel<column_kernel>::run
                                 : avx2 ? &detail::shrink_columns_avx2
                                        : &detail::shrink_columns_sse2;
    detail::run_separable(image,
                          row_pass(radius, kernel,
                                   scalar ? 0
                                   : avx2 ? 32
                                          : 16),
                          column_pass(radius, kernel), false, timer);
}

constexpr const char* timer_bpp4 = "shrink_from_transparent_bpp4 total shrink";

}  // namespace

// The 1-byte fronts wrap the image as rows (rows_of for the simple container, byte_rows for the
// bitmap) and fix the instruction set by their name, not by use_avx2.
void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius) {
    erode(rows_of(img.image), radius, false);
}
void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius) {
    erode(rows_of(img.image), radius, true);
}
void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius) {
    erode(byte_rows(img), radius, false);
}
void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius) {
    erode(byte_rows(img), radius, true);
}
// The 4-byte fronts do not erode: they call transparent_adjacent_rows with word_rows exactly as
// the blur_transparent_adjacent_bpp4 fronts do, differing only in the timer name.
void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}
void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}
void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}

// The assert runs before the radius test, so a wrongly sized image is caught even at radius 0.
// use_avx2 is read on each call, and the container type picks the front at compile time.
template <typename T>
void shrink_from_transparent_bpp1(image_unified<T>& image, int radius) {
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==1);
    // clang-format on
    if (radius <= 0) return;
    const bool avx2 = use_avx2();
    if constexpr (std::is_same_v<T, image_freeimage>) {
        avx2 ? shrink_from_transparent_bpp1_avx2_freeimage(image, radius)
             : shrink_from_transparent_bpp1_sse2_freeimage(image, radius);
    } else {
        avx2 ? shrink_from_transparent_bpp1_avx2_simple1(image, radius)
             : shrink_from_transparent_bpp1_sse2_simple1(image, radius);
    }
}

template <typename T>
void shrink_from_transparent_bpp4(image_unified<T>& image, int radius) {
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==4);
    // clang-format on
    if (radius <= 0) return;
    const bool avx2 = use_avx2();
    if constexpr (std::is_same_v<T, image_simple<4, unsigned char>>) {
        avx2 ? shrink_from_transparent_bpp4_avx2_simple4(image, radius)
             : shrink_from_transparent_bpp4_sse2_simple4(image, radius);
    } else if constexpr (std::is_same_v<T, image_crossbreed>) {
        avx2 ? shrink_from_transparent_bpp4_avx2_crossbreed(image, radius)
             : shrink_from_transparent_bpp4_sse2_crossbreed(image, radius);
    } else {
        avx2 ? shrink_from_transparent_bpp4_avx2_freeimage(image, radius)
             : shrink_from_transparent_bpp4_sse2_freeimage(image, radius);
    }
}

// The templates are defined only here, so these five instantiations are the only T that link, as
// listed in the header.
template void shrink_from_transparent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
template void shrink_from_transparent_bpp1(image_unified<image_freeimage>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_crossbreed>&, int);
template void shrink_from_transparent_bpp4(image_unified<image_freeimage>&, int);

template <typename Impl>
void image_unified<Impl>::shrink_from_transparent(int radius) {
    // Runs before the radius test, so a crossbreed image is checked at radius 0 too.
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(rows_of(static_cast<const Impl&>(image)));
    if (radius <= 0) return;
    // The member only reaches the 1-byte erosion: simple 1-byte images directly, and bitmaps of
    // one byte per pixel. Every other container goes to refuse_pixel_size, and the 4-byte shrink
    // is reachable only through the free template.
    if constexpr (std::is_same_v<Impl, image_simple<1, unsigned char>>) {
        shrink_from_transparent_bpp1(*this, radius);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        if (image.bytes_per_pixel() != 1) refuse_pixel_size("shrink_from_transparent", "1");
        shrink_from_transparent_bpp1(*this, radius);
    } else {
        refuse_pixel_size("shrink_from_transparent", "1");
    }
}

#define KV_SHRINK(Impl) template void image_unified<Impl>::shrink_from_transparent(int);
KV_IMAGE_CONTAINERS_1_OR_4(KV_SHRINK)
#undef KV_SHRINK

}  // namespace kv
