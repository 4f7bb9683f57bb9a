// Rotation: the front, the one-pixel arithmetic that the kernels match, and
// the three-byte bilinear sample.

#include "kv/op_rotated.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/op_rotated_kernels.h"
#include "kv/simd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace kv {

namespace detail {

namespace {

// NaN counts as 0; the rest is pulled into the range where every float is
// a whole number or converts without overflow.
inline float limited(float v) {
    // `v != v` holds only for NaN, so a NaN position becomes 0 before the clamp. The limit keeps
    // the later int64_t and int conversions in range.
    if (v != v) return 0.0f;
    return std::min(std::max(v, -rotation_position_limit), rotation_position_limit);
}

inline int64_t clamped(int64_t i, int32_t size) {
    return std::clamp<int64_t>(i, 0, size - 1);
}

// std::nearbyint follows the current rounding mode, ties to even by default. The kernels' `cvtps`
// conversions use the same mode. 2.5 gives 2 and 3.5 gives 4.
inline int rounded_half_even(float v) {
    return int(std::nearbyint(v));
}

// The largest float not above n.
float float_not_above(int64_t n) {
    // A float holds every integer exactly only up to 2^24; above that float(n) may round up. For n
    // = 16777219 it gives 16777220, which is above n, so one step toward zero yields 16777218. The
    // result is a whole number, so rounding a position clamped to it cannot go past n.
    float f = float(n);
    if (int64_t(f) > n) f = std::nextafter(f, 0.0f);
    return f;
}

// The four pixels around a limited position: rows top and bottom, columns
// x0 and x1, and the fractions toward the second of each.
struct neighbours {
    const unsigned char* top;
    const unsigned char* bottom;
    int64_t x0, x1;
    float fx, fy;
};

// Floor first, then clamp each neighbour index on its own. For sx = 2.25 in a 3-wide image, x0 =
// 2, x1 = clamp(3) = 2 and fx = 0.25, so positions at or past an edge repeat the edge pixel. The
// fractions come from the unclamped floors.
inline neighbours neighbours_at(const rotation_job& job, float sx, float sy) {
    const float fx0 = std::floor(sx), fy0 = std::floor(sy);
    return {job.first + clamped(int64_t(fy0), job.height) * job.pitch,
            job.first + clamped(int64_t(fy0) + 1, job.height) * job.pitch,
            clamped(int64_t(fx0), job.width),
            clamped(int64_t(fx0) + 1, job.width),
            sx - fx0,
            sy - fy0};
}

// 1 and 4 bytes: the blend in single precision, held to 0..255 and rounded
// with ties to even.
inline unsigned char blended(float tl, float tr, float bl, float br, float fx, float fy) {
    // The two vertical blends come first and the horizontal one last, the same order and
    // operations as the kernels' blend.
    const float left = (1.0f - fy) * tl + fy * bl;
    const float right = (1.0f - fy) * tr + fy * br;
    float v = (1.0f - fx) * left + fx * right;
    v = std::min(std::max(v, 0.0f), 255.0f);
    return static_cast<unsigned char>(rounded_half_even(v));
}

inline int product_rounded(float a, float weight) {
    const float v = a * weight;
    return int(double(v) + 0.5);
}

void rotate_pixel(const rotation_job& job, float sx, float sy, unsigned char* out) {
    sx = limited(sx);
    sy = limited(sy);
    if (!job.bilinear) {
        // Nearest sampling clamps to 0..last_x and then rounds. last_x is a whole number not above
        // W - 1, so the index stays inside: sx = -0.4 clamps to 0, and sx = 2.5 rounds to 2.
        const int64_t ix = rounded_half_even(std::min(std::max(sx, 0.0f), job.last_x));
        const int64_t iy = rounded_half_even(std::min(std::max(sy, 0.0f), job.last_y));
        std::memcpy(out, job.first + iy * job.pitch + ix * job.bytes, std::size_t(job.bytes));
        return;
    }
    // Three-byte bilinear rounds each product on its own rather than the blend, so it goes through
    // the routine the SSE2 kernel also calls.
    if (job.bytes == 3) {
        bilinear_bpp3(job, sx, sy, out);
        return;
    }
    const neighbours n = neighbours_at(job, sx, sy);
    const int64_t x0 = n.x0 * job.bytes, x1 = n.x1 * job.bytes;
    for (int b = 0; b < job.bytes; ++b)
        out[b] = blended(n.top[x0 + b], n.top[x1 + b], n.bottom[x0 + b], n.bottom[x1 + b], n.fx, n.fy);
}

// Columns begin..end - 1 of result row y, one at a time.
void rotate_row_rest(const rotation_job& job, int64_t y, int64_t begin, int64_t end, unsigned char* row) {
    // The row's share of each coordinate, dy * s and dy * c, is computed once and added last, in
    // the order the kernels use. Example: W = 4, H = 2 at 180 degrees has cx = 2, cy = 1, c = -1
    // and s near 0. Column 0 of row 0 then maps to sx = 4, which the clamps bring to column 3, the
    // same column that column 1 gets.
    const float dy = float(y) - job.cy;
    const float ys = dy * job.s, yc = dy * job.c;
    for (int64_t x = begin; x < end; ++x) {
        const float dx = float(x) - job.cx;
        const float sx = (job.cx + dx * job.c) + ys;
        const float sy = (job.cy - dx * job.s) + yc;
        rotate_pixel(job, sx, sy, row + x * job.bytes);
    }
}

}  // namespace

// The positions are limited again because sample_bilinear_bpp3 passes raw ones; limiting a limited
// value changes nothing. left, right and the byte are each capped at 255. With TL = BL = 255 and
// fy = 0.5, 127.5 rounds to 128 twice, and the sum 256 is capped to 255.
void bilinear_bpp3(const rotation_job& job, float sx, float sy, unsigned char* out) {
    const neighbours n = neighbours_at(job, limited(sx), limited(sy));
    const unsigned char* top = n.top;
    const unsigned char* bottom = n.bottom;
    const int64_t x0 = n.x0, x1 = n.x1;
    const float fx = n.fx, fy = n.fy;
    for (int b = 0; b < 3; ++b) {
        const int left =
            std::min(255, product_rounded(top[x0 * 3 + b], 1.0f - fy) + product_rounded(bottom[x0 * 3 + b], fy));
        const int right =
            std::min(255, product_rounded(top[x1 * 3 + b], 1.0f - fy) + product_rounded(bottom[x1 * 3 + b], fy));
        out[b] = static_cast<unsigned char>(
            std::min(255, product_rounded(float(left), 1.0f - fx) + product_rounded(float(right), fx)));
    }
}

namespace {

rotation_job job_for(const const_image_rows& source, float theta, bool bilinear) {
    rotation_job job{};
    job.first = source.first;
    job.pitch = source.pitch;
    job.width = source.width;
    job.height = source.height;
    job.bytes = source.bytes_per_pixel;
    job.bilinear = bilinear;
    ::sincosf(theta, &job.s, &job.c);
    job.cx = float(source.width) * 0.5f;
    job.cy = float(source.height) * 0.5f;
    job.last_x = float_not_above(int64_t(source.width) - 1);
    job.last_y = float_not_above(int64_t(source.height) - 1);
    // reach is the largest gather index plus slack. It is counted in 4-byte words for 32-bit
    // pixels, and in bytes otherwise, plus 4 for the 32-bit read at the last byte. AVX2 gathers
    // take signed 32-bit indices, so that kernel runs only when reach stays below INT_MAX. It also
    // needs the pitch to be a whole number of pixels, which makes pitch / 4 an exact word stride.
    const int64_t reach =
        source.bytes_per_pixel == 4 ? (source.pitch / 4) * source.height : source.pitch * source.height + 4;
    job.gather_indices_fit = source.pitch % source.bytes_per_pixel == 0 && reach < int64_t(INT_MAX);
    return job;
}

}  // namespace

}  // namespace detail

// Builds a job at angle 0; bilinear_bpp3 reads only the source fields of it. For an empty source
// it returns with out untouched.
void sample_bilinear_bpp3(unsigned char* out, const image_simple<3, unsigned char>& source, float sx, float sy) {
    const const_image_rows rows = rows_of(source);
    if (rows.empty()) return;
    detail::rotation_job job = detail::job_for(rows, 0.0f, true);
    detail::bilinear_bpp3(job, sx, sy, out);
}

namespace {

template <typename Impl>
const char* rotated_timer_name() {
    if constexpr (std::is_same_v<Impl, image_simple<1, unsigned char>>)
        return "kv::image_unified<Impl> kv::image_unified<kv::image_simple<1>>::rotated(float, bool) const "
               "[Impl = kv::image_simple<1>]";
    else if constexpr (std::is_same_v<Impl, image_simple<3, unsigned char>>)
        return "kv::image_unified<Impl> kv::image_unified<kv::image_simple<3>>::rotated(float, bool) const "
               "[Impl = kv::image_simple<3>]";
    else if constexpr (std::is_same_v<Impl, image_simple<4, unsigned char>>)
        return "kv::image_unified<Impl> kv::image_unified<kv::image_simple<4>>::rotated(float, bool) const "
               "[Impl = kv::image_simple<4>]";
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        return "kv::image_unified<Impl> kv::image_unified<kv::image_crossbreed>::rotated(float, bool) const "
               "[Impl = kv::image_crossbreed]";
    else
        return "kv::image_unified<Impl> kv::image_unified<kv::image_freeimage>::rotated(float, bool) const "
               "[Impl = kv::image_freeimage]";
}

template <typename Impl>
image_unified<Impl> rotation_result(int width, int height) {
    if constexpr (std::is_same_v<Impl, image_crossbreed>)
        return image_unified<image_crossbreed>(image_crossbreed(width, height, pixel_argb(0u)));
    else
        return image_unified<Impl>(width, height, false);
}

}  // namespace

template <typename Impl>
image_unified<Impl> image_unified<Impl>::rotated(float degrees, bool bilinear) const {
    const const_image_rows source = rows_of(image);
    // The workload W * H * bytes is counted in 64 bits, with negative sizes counted as 0, so the
    // product cannot overflow int.
    scoped_timer timer(rotated_timer_name<Impl>(), true,
                       uint64_t(std::max(source.width, 0)) * uint64_t(std::max(source.height, 0)) *
                           uint64_t(std::max(source.bytes_per_pixel, 0)));
    // Angle 0 returns a copy before any check or allocation; the timer still runs for it.
    if (degrees == 0.0f) return *this;
    // The kernels address crossbreed rows and bitmap scan lines as 32-bit
    // pixels.
    if constexpr (std::is_same_v<Impl, image_crossbreed> || std::is_same_v<Impl, image_freeimage>)
        check_word_pixels(source);

    image_unified<Impl> result = rotation_result<Impl>(source.width, source.height);
    const image_rows target = rows_of(result.image);
    // An empty source or target returns the new image as made, since the neighbours and clamps
    // need at least one pixel.
    if (source.empty() || target.empty()) return result;

    // The division runs in float and the product with pi in double, then the result is rounded to
    // float. 90 degrees gives 0.5f and theta = float(pi / 2), so the cosine is tiny but not
    // exactly 0.
    const float theta = float(double(degrees / 180.0f) * M_PI);
    const auto kernel = choose_kernel(&detail::rotate_row_sse2, &detail::rotate_row_avx2);
    image_threaded_process<Impl>(result, QRect(0, 0, target.width, target.height),
                                 [source, target, theta, bilinear, kernel](image_unified<Impl>&, QRect stripe) {
                                     // The sine and cosine once per stripe.
                                     const detail::rotation_job job = detail::job_for(source, theta, bilinear);
                                     const int64_t begin = stripe.left(), end = int64_t(stripe.right()) + 1;
                                     for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
                                         unsigned char* row = target.row(y);
                                         // done is a whole number of kernel groups, or 0 when the
                                         // kernel declines the row. The one-pixel pass resumes
                                         // right after it.
                                         const int64_t done = kernel(job, y, begin, end, row);
                                         detail::rotate_row_rest(job, y, begin + done, end, row);
                                     }
                                 });
    return result;
}

#define KV_ROTATED(Impl) template image_unified<Impl> image_unified<Impl>::rotated(float, bool) const;
KV_IMAGE_CONTAINERS(KV_ROTATED)
#undef KV_ROTATED

}  // namespace kv
