// Nearest-neighbour scaling: every result pixel copies one source pixel, with
// no filtering. The FreeImage forms keep their own sampling rules (a rounded
// position for 8-bit bitmaps, a fixed-point one for 32-bit bitmaps).

#include "kv/op_scaled_fast.h"

#include "kv/diagnostics.h"
#include "kv/image_unified_containers.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace kv {

namespace {

template <int Bytes>
inline void copy_pixel(unsigned char* to, const unsigned char* from) {
    std::memcpy(to, from, Bytes);
}

inline int64_t clamp_to(int64_t v, int64_t size) {
    return std::clamp<int64_t>(v, 0, size - 1);
}

// Source (trunc(x * rx), trunc(y * ry)), clamped; the products in single
// precision.
template <int Bytes>
void scale_stripe(const const_image_rows& source, const image_rows& target, float rx, float ry, const QRect& stripe) {
    for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
        const int64_t sy = clamp_to(int64_t(float(y) * ry), source.height);
        const unsigned char* from = source.row(sy);
        unsigned char* to = target.at(stripe.left(), y);
        for (int64_t x = stripe.left(); x <= stripe.right(); ++x, to += Bytes) {
            const int64_t sx = clamp_to(int64_t(float(x) * rx), source.width);
            copy_pixel<Bytes>(to, from + sx * Bytes);
        }
    }
}

// The source index that a position in source pixels falls on, or -1 outside
// 0..size-1. Truncation toward zero brings -1 < v < 0 to 0. The test is made
// before the conversion, in double precision where every size is exact, so
// that no position (NaN, infinite, huge) is converted that an int cannot take.
inline int64_t index_inside(float v, int64_t size) {
    const double d = v;
    if (!(d > -1.0 && d < double(size))) return -1;
    return int64_t(v);
}

// Result (x, y) takes source (trunc(x * step + x0), trunc(y * step + y0))
// where that lies inside the source; other pixels stay as they are.
template <int Bytes>
void window_stripe(const const_image_rows& source, const image_rows& target, float x0, float y0, float step,
                   const QRect& stripe) {
    for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
        const int64_t sy = index_inside(float(y) * step + y0, source.height);
        if (sy < 0) continue;
        const unsigned char* from = source.row(sy);
        unsigned char* to = target.at(stripe.left(), y);
        for (int64_t x = stripe.left(); x <= stripe.right(); ++x, to += Bytes) {
            const int64_t sx = index_inside(float(x) * step + x0, source.width);
            if (sx >= 0) copy_pixel<Bytes>(to, from + sx * Bytes);
        }
    }
}

template <typename Impl>
using band_function =
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>, unified_pixel_iterator<Impl>, std::size_t)>;

// 8-bit bitmaps: the source position rounded, the ratio and the product in
// single precision and the half added in double precision. Row padding is
// not written.
band_function<image_freeimage> scale_band_bpp1(const const_image_rows& source, const image_rows& target) {
    const float rx = float(source.width) / float(target.width);
    const float ry = float(source.height) / float(target.height);
    return [source, target, rx, ry](image_unified<image_freeimage>&, unified_pixel_iterator<image_freeimage> begin,
                                    unified_pixel_iterator<image_freeimage> end, std::size_t) {
        for (int64_t y = begin.y(); y < end.y(); ++y) {
            const int64_t sy = clamp_to(int64_t(double(float(y) * ry) + 0.5), source.height);
            const unsigned char* from = source.row(sy);
            unsigned char* to = target.row(y);
            for (int64_t x = 0; x < target.width; ++x) {
                const int64_t sx = clamp_to(int64_t(double(float(x) * rx) + 0.5), source.width);
                to[x] = from[sx];
            }
        }
    };
}

// 32-bit bitmaps: positions in 1/1024 of a source pixel, plus 1.5 pixels, so
// that at equal sizes every pixel shows its right and lower neighbour.
band_function<image_freeimage> scale_band_bpp4(const const_image_rows& source, const image_rows& target) {
    const int64_t kx = int64_t(source.width) * 1024 / target.width;
    const int64_t ky = int64_t(source.height) * 1024 / target.height;
    return [source, target, kx, ky](image_unified<image_freeimage>&, unified_pixel_iterator<image_freeimage> begin,
                                    unified_pixel_iterator<image_freeimage> end, std::size_t) {
        for (int64_t y = begin.y(); y < end.y(); ++y) {
            const int64_t sy = clamp_to((y * ky + 1536) / 1024, source.height);
            const unsigned char* from = source.row(sy);
            unsigned char* to = target.row(y);
            for (int64_t x = 0; x < target.width; ++x) {
                const int64_t sx = clamp_to((x * kx + 1536) / 1024, source.width);
                copy_pixel<4>(to + 4 * x, from + 4 * sx);
            }
        }
    };
}

// Runs the stripe function of the pixel size over the whole of `result`.
template <typename Impl, typename Pass>
void run_by_pixel_size(image_unified<Impl>& result, int bytes_per_pixel, const Pass& pass) {
    const image_rows target = rows_of(result.image);
    if (target.empty()) return;
    image_threaded_process<Impl>(result, QRect(0, 0, target.width, target.height),
                                 [target, bytes_per_pixel, pass](image_unified<Impl>&, QRect stripe) {
                                     if (bytes_per_pixel == 1)
                                         pass(std::integral_constant<int, 1>(), target, stripe);
                                     else
                                         pass(std::integral_constant<int, 4>(), target, stripe);
                                 });
}

// A new 32-bit result of every byte 0, brought to the source's pixel size.
image_unified<image_freeimage> blank_result(int width, int height, int bytes_per_pixel) {
    image_unified<image_freeimage> result(width, height, false);
    if (bytes_per_pixel != 4) result.image.set_bytes_per_pixel(bytes_per_pixel);
    return result;
}

// result(x, y) = source(trunc(x * step + x0), trunc(y * step + y0)) over the
// whole result, where that lies inside the source.
template <typename Impl>
void run_window(image_unified<Impl>& result, int bytes_per_pixel, const const_image_rows& source, int x0, int y0,
                float step) {
    if (source.empty()) return;
    run_by_pixel_size(result, bytes_per_pixel,
                      [source, x0, y0, step](auto bytes, const image_rows& target, const QRect& stripe) {
                          window_stripe<decltype(bytes)::value>(source, target, float(x0), float(y0), step, stripe);
                      });
}

void append_decimal(std::string& text, int32_t value) {
    text += std::to_string(value);
}

// NaN gives 0; values beyond the int range the nearest end of it.
int truncated_to_int(float v) {
    if (v != v) return 0;
    if (v <= -2147483648.0f) return INT_MIN;
    if (v >= 2147483648.0f) return INT_MAX;
    return int(v);
}

}  // namespace

template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_fast(int width, int height) const {
    const const_image_rows source = rows_of(image);
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        if (source.width < 3 || source.height < 3) return *this;
        const int w = width > 0 ? width : 10;
        const int h = height > 0 ? height : 10;
        const int bytes = source.bytes_per_pixel;
        // 8-bit bitmaps have their own pass; every other source is read as
        // 32-bit words.
        if (bytes != 1) check_word_pixels(source);
        image_unified<image_freeimage> result = blank_result(w, h, bytes);
        const image_rows target = rows_of(result.image);
        if (target.empty()) return result;
        image_threaded_process<image_freeimage>(
            result, bytes == 1 ? scale_band_bpp1(source, target) : scale_band_bpp4(source, target));
        return result;
    } else {
        if (source.width <= 0 || source.height <= 0) return *this;
        if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(source);
        const int w = std::max(width, 1);
        const int h = std::max(height, 1);
        image_unified<Impl> result(w, h, false);
        const float rx = float(source.width) / float(w);
        const float ry = float(source.height) / float(h);
        run_by_pixel_size(result, Impl::bytes_per_pixel(),
                          [source, rx, ry](auto bytes, const image_rows& target, const QRect& stripe) {
                              scale_stripe<decltype(bytes)::value>(source, target, rx, ry, stripe);
                          });
        return result;
    }
}

template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_and_translated_fast(int x0, int y0, int width, int height, float step,
                                                                    bool center) const {
    const const_image_rows source = rows_of(image);
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        std::string name =
            "kv::image_unified<kv::image_freeimage> "
            "kv::image_unified<kv::image_freeimage>::scaled_and_translated_fast(int, int, int, int, float, bool) "
            "const [Impl = kv::image_freeimage] ";
        append_decimal(name, width);
        name += "x";
        append_decimal(name, height);
        const uint64_t byte_count = uint64_t(std::max(source.width, width)) *
                                    uint64_t(std::max(source.height, height)) * uint64_t(image.bytes_per_pixel());
        scoped_timer timer(name, true, byte_count);

        const int w = width > 0 ? width : 10;
        const int h = height > 0 ? height : 10;
        if (source.width < 3 || source.height < 3) return image_unified<image_freeimage>(w, h, true);
        const int bytes = source.bytes_per_pixel;
        if (bytes != 1 && bytes != 4) throw kv::exception("ERROR: only 1 and 4 BPP supported");
        if (center) {
            // The source's centre lands on the result's centre.
            x0 = truncated_to_int(float(source.width / 2) - float(w / 2) * step);
            y0 = truncated_to_int(float(source.height / 2) - float(h / 2) * step);
        }
        image_unified<image_freeimage> result = blank_result(w, h, bytes);
        run_window(result, bytes, source, x0, y0, step);
        return result;
    } else {
        (void)center;
        if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(source);
        image_unified<Impl> result(width > 0 ? width : 2, height > 0 ? height : 2, false);
        result.fill(pixel_type{});
        run_window(result, Impl::bytes_per_pixel(), source, x0, y0, step);
        return result;
    }
}

#define KV_SCALED_FAST(Impl)                                                       \
    template image_unified<Impl> image_unified<Impl>::scaled_fast(int, int) const; \
    template image_unified<Impl> image_unified<Impl>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
KV_IMAGE_CONTAINERS_1_OR_4(KV_SCALED_FAST)
#undef KV_SCALED_FAST

}  // namespace kv
