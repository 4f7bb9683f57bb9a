#pragma once
// The common shape of the separable window filters (box blur, blur of
// transparent-adjacent pixels, shrink from transparent): a row pass from the
// image into a temporary of the same size, then a column pass back, each
// keeping a running window sum of 2r + 1 samples, so that a pixel costs the
// same for every radius. Positions beyond the image take the nearest edge
// sample.
//
// Every filter is an "operation" with one rule per pass. The column pass
// works on whole rows of a column stripe at once: the vector kernel of the
// instruction set takes as many units (bytes or pixels) of the row as it can
// and returns how many it did; the scalar rule of the operation does the
// rest. Kernels and scalar rules give the same bytes, so results do not
// depend on the instruction set nor on where the stripes are cut.

#include "kv/diagnostics.h"
#include "kv/image_rows.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::detail {

// The largest radius the filters take: every window sum 255 * (2r + 1) then
// fits a signed 32-bit lane.
constexpr int max_filter_radius = 1048576;

// Throws kv::exception for a radius above max_filter_radius.
void check_filter_radius(int64_t radius);

// This header is compiled with and without -mavx2. Whatever inline code it
// holds must not become one symbol shared by both kinds of unit, or the
// linker may keep the AVX2 copy for the SSE2 and scalar paths too, which
// then fail on a processor without AVX2. So the free helpers are static,
// the rules that the kernels receive hold only data (built out of line, in
// op_separable.cpp) with their arithmetic in static functions, and the
// templates live in a namespace named after the unit's instruction set.
//
// Single precision to the nearest integer, ties to even (the conversion of
// the vector kernels under the default rounding mode), and toward zero.
static inline int32_t round_to_int(float v) {
    return _mm_cvtss_si32(_mm_set_ss(v));
}
static inline int32_t truncate_to_int(float v) {
    return _mm_cvttss_si32(_mm_set_ss(v));
}
static inline unsigned char clamp_byte(int32_t v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ---- The operations' arithmetic, shared by the scalar rules and the kernels.

// Box blur: the mean S / (2r + 1), as S times the single-precision
// reciprocal, rounded. A constant area keeps its value.
struct box_rule {
    float q;
    explicit box_rule(int radius);
};
static inline unsigned char box_mean(const box_rule& rule, int32_t sum) {
    return clamp_byte(round_to_int(float(sum) * rule.q));
}

// One-byte blur of transparent-adjacent pixels. Row pass: the plain mean,
// truncated. Column pass: the mean stretched around one half, 2a - 255,
// truncated.
struct adjacent1_rule {
    float s1, c, s2;
    explicit adjacent1_rule(int radius);
};
static inline unsigned char adjacent1_mean(const adjacent1_rule& rule, int32_t sum) {
    return clamp_byte(truncate_to_int(float(sum) * rule.s1));
}
static inline unsigned char adjacent1_stretch(const adjacent1_rule& rule, int32_t sum) {
    return clamp_byte(truncate_to_int((float(sum) - rule.c) * rule.s2));
}

// Four-byte blur of transparent-adjacent pixels, both passes: the ramp of
// the alpha sum, 0 at or below half the full sum, 255 at the full sum.
struct adjacent4_rule {
    int32_t half;
    float scale;
    explicit adjacent4_rule(int radius);
};
static inline uint32_t adjacent4_alpha(const adjacent4_rule& rule, int32_t sum) {
    return clamp_byte(round_to_int(float(sum - rule.half) * rule.scale));
}

// ---- Column-pass kernels. Each takes one row of a column stripe: the sums
// of its n units hold the window sums of row y; enter and leave are the rows
// y + r + 1 and y - r of the pass's source (clamped), centre is row y of the
// source and out row y of the destination. They write the outputs of the
// units they take, move those units' sums on to row y + 1 and return how
// many units they took, counted from the first.

// Box blur, bytes: out = box_mean(sum).
std::size_t box_columns_sse2(const box_rule& rule, int32_t* sums, const unsigned char* enter,
                             const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                             std::size_t n);
std::size_t box_columns_avx2(const box_rule& rule, int32_t* sums, const unsigned char* enter,
                             const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                             std::size_t n);

// One-byte transparent-adjacent, bytes: out = stretch(sum) where centre is
// not 0, else out stays.
std::size_t adjacent1_columns_sse2(const adjacent1_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n);
std::size_t adjacent1_columns_avx2(const adjacent1_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n);

// Four-byte transparent-adjacent, pixels (sums of alpha): out = centre's
// colour bytes with alpha 0 where centre's alpha is 0, else alpha(sum).
std::size_t adjacent4_columns_sse2(const adjacent4_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n);
std::size_t adjacent4_columns_avx2(const adjacent4_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n);

// Shrink, bytes (sums count the zeros of the mask): out = 0 where the count
// is not 0, else out stays.
std::size_t shrink_columns_sse2(int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                                unsigned char* out, std::size_t n);
std::size_t shrink_columns_avx2(int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                                unsigned char* out, std::size_t n);

// Box blur, row pass of one row of 4-byte pixels: all four channels of a
// pixel in one 128-bit vector, for both instruction sets. It takes the
// whole row and returns its width. first_sum holds the window sums of pixel
// 0 (B, G, R, A).
std::size_t box_row_bpp4_sse2(const box_rule& rule, const int32_t first_sum[4], const unsigned char* in,
                              unsigned char* out, int32_t width, int32_t radius);

#if defined(__AVX2__)
#define KV_SEPARABLE_ISA avx2_unit
#else
#define KV_SEPARABLE_ISA baseline_unit
#endif
// The templates below, in a namespace of the unit's instruction set: an
// instance made in an AVX2 unit is another symbol than the same instance
// made elsewhere.
inline namespace KV_SEPARABLE_ISA {

// ---- The window sums.

static inline int64_t clamp_index(int64_t i, int64_t size) {
    return i < 0 ? 0 : i >= size ? size - 1 : i;
}

// The sum over j = -r .. r of sample(clamp(j)), the window of position 0, in
// O(min(r, size)) steps.
template <typename Sample>
int32_t first_window(int32_t radius, int64_t size, const Sample& sample) {
    int64_t sum = int64_t(radius + 1) * sample(0);
    const int64_t inside = std::min<int64_t>(radius, size - 1);
    for (int64_t j = 1; j <= inside; ++j) sum += sample(j);
    sum += (int64_t(radius) - inside) * sample(size - 1);
    return int32_t(sum);
}

// One row of n units: for x = 0 .. n - 1, output(x, S(x)), with S the window
// sum of sample() over x - r .. x + r.
template <typename Sample, typename Output>
void row_window(int32_t radius, int64_t n, const Sample& sample, const Output& output) {
    const int64_t r = radius;
    int32_t sum = first_window(radius, n, sample);
    auto clamped_step = [&](int64_t x) {
        output(x, sum);
        sum += sample(std::min<int64_t>(x + r + 1, n - 1)) - sample(std::max<int64_t>(x - r, 0));
    };
    // In the middle of a row both the entering (x + r + 1) and the leaving
    // (x - r) sample lie inside: no clamping there.
    const int64_t middle_begin = std::min<int64_t>(r, n);
    const int64_t middle_end = std::max<int64_t>(middle_begin, n - 1 - r);
    int64_t x = 0;
    for (; x < middle_begin; ++x) clamped_step(x);
    for (; x < middle_end; ++x) {
        output(x, sum);
        sum += sample(x + r + 1) - sample(x - r);
    }
    for (; x < n; ++x) clamped_step(x);
}

// One column stripe: units u0 .. u0 + n - 1 of every row, unit_bytes bytes
// each. sample(row, i) is the value unit i of a row adds to its sum;
// step(sums, enter, leave, centre, out, n) runs the kernel and the scalar
// rule over one row (pointers at unit u0).
template <typename Sample, typename Step>
void column_window(const const_image_rows& source, const image_rows& target, int64_t u0, int64_t n, int unit_bytes,
                   int32_t radius, const Sample& sample, const Step& step) {
    if (n <= 0 || source.height <= 0) return;
    const int64_t h = source.height;
    const int64_t offset = u0 * unit_bytes;
    auto src = [&](int64_t y) { return source.row(y) + offset; };
    std::vector<int32_t> sums(std::size_t(n), 0);
    {
        const unsigned char* row0 = src(0);
        for (int64_t i = 0; i < n; ++i) sums[std::size_t(i)] = int32_t(radius + 1) * sample(row0, i);
        const int64_t inside = std::min<int64_t>(radius, h - 1);
        for (int64_t j = 1; j <= inside; ++j) {
            const unsigned char* row = src(j);
            for (int64_t i = 0; i < n; ++i) sums[std::size_t(i)] += sample(row, i);
        }
        const int32_t beyond = int32_t(int64_t(radius) - inside);
        if (beyond > 0) {
            const unsigned char* last = src(h - 1);
            for (int64_t i = 0; i < n; ++i) sums[std::size_t(i)] += beyond * sample(last, i);
        }
    }
    for (int64_t y = 0; y < h; ++y) {
        step(sums.data(), src(std::min<int64_t>(y + radius + 1, h - 1)), src(std::max<int64_t>(y - radius, 0)), src(y),
             target.row(y) + offset, std::size_t(n));
    }
}

// The 16 x 16 bytes at src (rows src_pitch apart) transposed to dst (rows
// dst_pitch apart). Internal linkage: see op_separable_sse2.h.
static inline void transpose_16x16(const unsigned char* src, int64_t src_pitch, unsigned char* dst, int64_t dst_pitch) {
    __m128i r[16];
    for (int k = 0; k < 16; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k * src_pitch));
    // s1[k][h]: rows 2k, 2k + 1 interleaved, columns 8h .. 8h + 7.
    __m128i s1[8][2];
    for (int k = 0; k < 8; ++k) {
        s1[k][0] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
        s1[k][1] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
    }
    // s2[j][q]: rows 4j .. 4j + 3, columns 4q .. 4q + 3.
    __m128i s2[4][4];
    for (int j = 0; j < 4; ++j)
        for (int h = 0; h < 2; ++h) {
            s2[j][2 * h] = _mm_unpacklo_epi16(s1[2 * j][h], s1[2 * j + 1][h]);
            s2[j][2 * h + 1] = _mm_unpackhi_epi16(s1[2 * j][h], s1[2 * j + 1][h]);
        }
    // s3[i][p]: rows 8i .. 8i + 7, columns 2p and 2p + 1.
    __m128i s3[2][8];
    for (int i = 0; i < 2; ++i)
        for (int q = 0; q < 4; ++q) {
            s3[i][2 * q] = _mm_unpacklo_epi32(s2[2 * i][q], s2[2 * i + 1][q]);
            s3[i][2 * q + 1] = _mm_unpackhi_epi32(s2[2 * i][q], s2[2 * i + 1][q]);
        }
    for (int p = 0; p < 8; ++p) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * p * dst_pitch), _mm_unpacklo_epi64(s3[0][p], s3[1][p]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (2 * p + 1) * dst_pitch),
                         _mm_unpackhi_epi64(s3[0][p], s3[1][p]));
    }
}

// Rows first .. last of a 1-byte image through the column machinery: blocks
// of `block` rows (a multiple of 16) are transposed into a buffer, so that
// the window runs down its columns with the vector column kernels, and the
// result is transposed back; the rows left over go through row(y). out is
// filled with `fill` before the kernels run, when fill >= 0. Gives the bytes
// of row(y) for every row whenever step over a transposed block does. A
// block of 0 (the scalar choice) sends every row through row(y).
template <typename Sample, typename Step, typename Row>
void rows_by_transposition(const const_image_rows& source, const image_rows& target, int first, int last,
                           int32_t radius, int block, int fill, const Sample& sample, const Step& step,
                           const Row& row) {
    const int64_t w = source.width;
    const int64_t whole = w / 16 * 16;
    std::vector<unsigned char> in(std::size_t(w * block)), out(std::size_t(w * block));
    int64_t y = first;
    for (; block > 0 && y + block - 1 <= last; y += block) {
        for (int64_t g = 0; g < block; g += 16) {
            int64_t x = 0;
            for (; x < whole; x += 16)
                transpose_16x16(source.row(y + g) + x, source.pitch, in.data() + x * block + g, block);
            for (; x < w; ++x)
                for (int64_t k = 0; k < 16; ++k) in[std::size_t(x * block + g + k)] = source.row(y + g + k)[x];
        }
        if (fill >= 0) std::fill(out.begin(), out.end(), static_cast<unsigned char>(fill));
        column_window(const_image_rows{in.data(), block, block, int32_t(w), 1},
                      image_rows{out.data(), block, block, int32_t(w), 1}, 0, block, 1, radius, sample, step);
        for (int64_t g = 0; g < block; g += 16) {
            int64_t x = 0;
            for (; x < whole; x += 16)
                transpose_16x16(out.data() + x * block + g, block, target.row(y + g) + x, target.pitch);
            for (; x < w; ++x)
                for (int64_t k = 0; k < 16; ++k) target.row(y + g + k)[x] = out[std::size_t(x * block + g + k)];
        }
    }
    for (; y <= last; ++y) row(y);
}

}  // namespace KV_SEPARABLE_ISA

}  // namespace kv::detail

#include <functional>

namespace kv::detail {

// A row pass: rows y1 .. y2 of the source into the same rows of the target.
// A column pass: pixel columns x1 .. x2, every row.
using window_pass = std::function<void(const const_image_rows& source, const image_rows& target, int first, int last)>;

// Runs a separable filter over the image (1 or 4 bytes per pixel): the row
// pass from the image into a temporary of the same pixel size, on the
// workers in row stripes (on one worker when row_pass_one_worker), then the
// column pass from the temporary back into the image in column stripes.
// A pass that is not wanted (null) becomes a copy, so that the other one
// reads and writes the same images. Nothing runs for an empty image. The
// timer records "init", "rows" and "columns".
void run_separable(const image_rows& image, const window_pass& row_pass, const window_pass& column_pass,
                   bool row_pass_one_worker, scoped_timer& timer);

}  // namespace kv::detail
