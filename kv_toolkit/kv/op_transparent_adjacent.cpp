// Blur of transparent-adjacent pixels: the fronts, the scalar rules and the
// row passes. The 4-byte shrink (op_shrink.cpp) runs these same passes.

#include "kv/op_transparent_adjacent.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/op_filter_rows.h"
#include "kv/op_separable.h"
#include "kv/simd.h"

#include <cstring>
#include <type_traits>

namespace kv {

namespace detail {

namespace {

// The vector kernels also take the rule, and like the shrink kernels they return how many of the n
// columns they handled.
template <typename Rule>
using column_kernel = std::size_t (*)(const Rule&, int32_t*, const unsigned char*, const unsigned char*,
                                      const unsigned char*, unsigned char*, std::size_t);

// Row pass, scalar on every path: a running sum of byte values along each row. A zero byte stays 0
// and any other gets adjacent1_mean of its window sum, so every transparent pixel is 0 in the
// temporary.
window_pass row_pass_bpp1(const adjacent1_rule& rule, int radius) {
    return [rule, radius](const const_image_rows& source, const image_rows& target, int first, int last) {
        for (int64_t y = first; y <= last; ++y) {
            const unsigned char* in = source.row(y);
            unsigned char* out = target.row(y);
            row_window(
                radius, source.width, [in](int64_t x) { return int32_t(in[x]); },
                [in, out, &rule](int64_t x, int32_t sum) { out[x] = in[x] == 0 ? 0 : adjacent1_mean(rule, sum); });
        }
    };
}

window_pass column_pass_bpp1(const adjacent1_rule& rule, int radius, column_kernel<adjacent1_rule> kernel) {
    return [rule, radius, kernel](const const_image_rows& source, const image_rows& target, int first, int last) {
        column_window(
            source, target, first, int64_t(last - first + 1), 1, radius,
            [](const unsigned char* row, int64_t i) { return int32_t(row[i]); },
            [&rule, kernel](int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                            const unsigned char* centre, unsigned char* out, std::size_t n) {
                // The chosen kernel does a prefix of the columns; the loop does the rest by the
                // same rule.
                for (std::size_t i = kernel(rule, sums, enter, leave, centre, out, n); i < n; ++i) {
                    // Writes only where the centre byte is non-zero; where it is 0, out keeps its
                    // byte. The sum is read before it moves, so it covers the current row's
                    // window.
                    if (centre[i] != 0) out[i] = adjacent1_stretch(rule, sums[i]);
                    // Unlike the shrink, the sums add and drop raw byte values, not zero flags:
                    // enter 200 and leave 50 raise the sum by 150.
                    sums[i] += int32_t(enter[i]) - int32_t(leave[i]);
                }
            });
    };
}

// The pixel with its alpha replaced; alpha 0 stays 0.
inline void ramp_pixel(const adjacent4_rule& rule, const unsigned char* in, unsigned char* out, int32_t sum) {
    // The copy through a 32-bit word needs no alignment. On the x86 targets of these kernels, byte
    // 3, the alpha, is the top byte.
    uint32_t word;
    std::memcpy(&word, in, 4);
    // Example: bytes 10, 20, 30, 0 are copied unchanged, while bytes 10, 20, 30, 128 keep 10, 20,
    // 30 and take the ramp's alpha in byte 3.
    if ((word >> 24) != 0) word = (word & 0x00FFFFFFu) | (adjacent4_alpha(rule, sum) << 24);
    std::memcpy(out, &word, 4);
}

// Row pass for 4 bytes: the sum runs over the alpha byte at 4x + 3, and ramp_pixel writes whole
// pixels to the target with the colour bytes copied.
window_pass row_pass_bpp4(const adjacent4_rule& rule, int radius) {
    return [rule, radius](const const_image_rows& source, const image_rows& target, int first, int last) {
        for (int64_t y = first; y <= last; ++y) {
            const unsigned char* in = source.row(y);
            unsigned char* out = target.row(y);
            row_window(
                radius, source.width, [in](int64_t x) { return int32_t(in[4 * x + 3]); },
                [in, out, &rule](int64_t x, int32_t sum) { ramp_pixel(rule, in + 4 * x, out + 4 * x, sum); });
        }
    };
}

// Column pass for 4 bytes: column_window gets 4 bytes per pixel. Unlike the 1-byte pass every
// pixel is written, with ramp_pixel itself holding alpha 0.
window_pass column_pass_bpp4(const adjacent4_rule& rule, int radius, column_kernel<adjacent4_rule> kernel) {
    return [rule, radius, kernel](const const_image_rows& source, const image_rows& target, int first, int last) {
        column_window(
            source, target, first, int64_t(last - first + 1), 4, radius,
            [](const unsigned char* row, int64_t i) { return int32_t(row[4 * i + 3]); },
            [&rule, kernel](int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                            const unsigned char* centre, unsigned char* out, std::size_t n) {
                for (std::size_t i = kernel(rule, sums, enter, leave, centre, out, n); i < n; ++i) {
                    ramp_pixel(rule, centre + 4 * i, out + 4 * i, sums[i]);
                    // The sums slide over the alpha of each column, byte 4i + 3 of the entering
                    // and leaving rows.
                    sums[i] += int32_t(enter[4 * i + 3]) - int32_t(leave[4 * i + 3]);
                }
            });
    };
}

}  // namespace

// Shared by the blur fronts and the 4-byte shrink fronts. Only the column pass has a vector
// kernel, and the row passes are scalar on every path. The rule is built once from the radius and
// copied into both passes.
void transparent_adjacent_rows(const image_rows& image, int radius, bool avx2, const char* timer_name) {
    // Returns before the radius check and the timer, so a radius of 0 or below never throws.
    if (radius <= 0) return;
    check_filter_radius(radius);
    scoped_timer timer(timer_name, false);
    // The SSE2 fronts run the scalar code alone when the scalar choice is on.
    const bool scalar = !avx2 && use_scalar_kernels();
    // Any pixel size but 4 takes the 1-byte path. The fronts hand in rows_of or byte_rows for 1
    // byte and word_rows for 4.
    if (image.bytes_per_pixel == 4) {
        const adjacent4_rule rule(radius);
        const column_kernel<adjacent4_rule> kernel = scalar ? &no_vector_kernel<column_kernel<adjacent4_rule>>::run
                                                     : avx2 ? &adjacent4_columns_avx2
                                                            : &adjacent4_columns_sse2;
        run_separable(image, row_pass_bpp4(rule, radius), column_pass_bpp4(rule, radius, kernel), false, timer);
    } else {
        const adjacent1_rule rule(radius);
        const column_kernel<adjacent1_rule> kernel = scalar ? &no_vector_kernel<column_kernel<adjacent1_rule>>::run
                                                     : avx2 ? &adjacent1_columns_avx2
                                                            : &adjacent1_columns_sse2;
        run_separable(image, row_pass_bpp1(rule, radius), column_pass_bpp1(rule, radius, kernel), false, timer);
    }
}

}  // namespace detail

namespace {

constexpr const char* timer_bpp1 = "blur_transparent_adjacent_bpp1 total blur";
constexpr const char* timer_bpp4 = "blur_transparent_adjacent_bpp4 total blur";

}  // namespace

// Each front wraps the image's rows and fixes the instruction set by its name. The 1-byte fronts
// use timer_bpp1 and the 4-byte fronts timer_bpp4.
void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(rows_of(img.image), radius, false, timer_bpp1);
}
void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(rows_of(img.image), radius, true, timer_bpp1);
}
void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(byte_rows(img), radius, false, timer_bpp1);
}
void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(byte_rows(img), radius, true, timer_bpp1);
}
void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}
void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, false, timer_bpp4);
}
void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius) {
    detail::transparent_adjacent_rows(word_rows(img), radius, true, timer_bpp4);
}

// The assert precedes the radius test, so it holds at radius 0. use_avx2 is read on each call, and
// the container type picks the front at compile time.
template <typename T>
void blur_transparent_adjacent_bpp1(image_unified<T>& image, int radius) {
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==1);
    // clang-format on
    if (radius <= 0) return;
    const bool avx2 = use_avx2();
    if constexpr (std::is_same_v<T, image_freeimage>) {
        avx2 ? blur_transparent_adjacent_bpp1_avx2_freeimage(image, radius)
             : blur_transparent_adjacent_bpp1_sse2_freeimage(image, radius);
    } else {
        avx2 ? blur_transparent_adjacent_bpp1_avx2_simple1(image, radius)
             : blur_transparent_adjacent_bpp1_sse2_simple1(image, radius);
    }
}

// As above for 4 bytes: simple 4-byte images, crossbreed, and otherwise the bitmap.
template <typename T>
void blur_transparent_adjacent_bpp4(image_unified<T>& image, int radius) {
    const auto& img = image.image;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(img.bytes_per_pixel()==4);
    // clang-format on
    if (radius <= 0) return;
    const bool avx2 = use_avx2();
    if constexpr (std::is_same_v<T, image_simple<4, unsigned char>>) {
        avx2 ? blur_transparent_adjacent_bpp4_avx2_simple4(image, radius)
             : blur_transparent_adjacent_bpp4_sse2_simple4(image, radius);
    } else if constexpr (std::is_same_v<T, image_crossbreed>) {
        avx2 ? blur_transparent_adjacent_bpp4_avx2_crossbreed(image, radius)
             : blur_transparent_adjacent_bpp4_sse2_crossbreed(image, radius);
    } else {
        avx2 ? blur_transparent_adjacent_bpp4_avx2_freeimage(image, radius)
             : blur_transparent_adjacent_bpp4_sse2_freeimage(image, radius);
    }
}

// The templates are defined only here, so only these five T are compiled, matching the header's
// lists.
template void blur_transparent_adjacent_bpp1(image_unified<image_simple<1, unsigned char>>&, int);
template void blur_transparent_adjacent_bpp1(image_unified<image_freeimage>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_simple<4, unsigned char>>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_crossbreed>&, int);
template void blur_transparent_adjacent_bpp4(image_unified<image_freeimage>&, int);

template <typename Impl>
void image_unified<Impl>::blur_transparent_adjacent(int radius) {
    // Runs before the radius test, so a crossbreed image is checked at radius 0 too.
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(rows_of(static_cast<const Impl&>(image)));
    if (radius <= 0) return;
    if constexpr (std::is_same_v<Impl, image_simple<1, unsigned char>>) {
        blur_transparent_adjacent_bpp1(*this, radius);
    } else if constexpr (std::is_same_v<Impl, image_freeimage>) {
        // A bitmap goes by its pixel size: 1 byte to the mask blur, 4 to the alpha blur, and any
        // other to refuse_pixel_size. Unlike the shrink member, both sizes are served.
        const int bytes = image.bytes_per_pixel();
        if (bytes != 1 && bytes != 4) refuse_pixel_size("blur_transparent_adjacent", "4");
        if (bytes == 1)
            blur_transparent_adjacent_bpp1(*this, radius);
        else
            blur_transparent_adjacent_bpp4(*this, radius);
    } else {
        // Every remaining container takes the 4-byte path.
        blur_transparent_adjacent_bpp4(*this, radius);
    }
}

// Instantiates the member for each container that KV_IMAGE_CONTAINERS_1_OR_4 names.
#define KV_TRANSPARENT_ADJACENT(Impl) template void image_unified<Impl>::blur_transparent_adjacent(int);
KV_IMAGE_CONTAINERS_1_OR_4(KV_TRANSPARENT_ADJACENT)
#undef KV_TRANSPARENT_ADJACENT

}  // namespace kv
