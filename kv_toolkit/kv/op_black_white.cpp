// Black and white points: a histogram of summed brightness (R + G + B) gives
// the sums below which and above which the given share of the pixels lies;
// the colour values are then stretched linearly between the two.

#include "kv/op_black_white.h"

#include "kv/diagnostics.h"
#include "kv/image_unified_containers.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"
#include "kv/op_black_white_kernels.h"
#include "kv/simd.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>
#include <type_traits>
#include <vector>

namespace kv {

namespace {

// Highest histogram index: the top counter also takes the largest sum.
constexpr int top_index_8 = 764;
constexpr int top_index_16 = 196604;

struct stretch_points {
    int64_t black_index = 0;
    int64_t white_index = 0;
};

// Black: one step below the first index, from the bottom, at which more than
// `threshold` pixels have been counted. White: one step above the first such
// index from the top.
stretch_points find_points(const std::vector<uint64_t>& histogram, int64_t threshold) {
    const int64_t top = int64_t(histogram.size()) - 1;
    stretch_points points{top, 0};
    int64_t sum = 0;
    for (int64_t k = 0; k <= top; ++k) {
        sum += int64_t(histogram[std::size_t(k)]);
        if (sum > threshold) {
            points.black_index = k > 0 ? k - 1 : 0;
            break;
        }
    }
    sum = 0;
    for (int64_t k = top; k >= 0; --k) {
        sum += int64_t(histogram[std::size_t(k)]);
        if (sum > threshold) {
            points.white_index = k < top ? k + 1 : top;
            break;
        }
    }
    return points;
}

// The number of pixels allowed beyond each point: the product is formed in
// single precision from the 64-bit pixel count and truncated.
int64_t threshold_for(float percent, int width, int height) {
    const float count = float(int64_t(width) * int64_t(height));
    const float c = percent / 100.0f * count;
    if (!(c >= 0.0f)) return -1;  // negative or NaN: every counted pixel exceeds it
    if (c >= 9.2e18f) return INT64_MAX;
    return int64_t(c);
}

template <typename Impl>
using band_function =
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>, unified_pixel_iterator<Impl>, std::size_t)>;

// 4-byte pixels, counted in the calling thread.
std::vector<uint64_t> histogram_bpp4(const const_image_rows& rows) {
    std::vector<uint64_t> histogram(top_index_8 + 1, 0);
    for (int y = 0; y < rows.height; ++y) {
        const unsigned char* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += 4) {
            const int sum = p[0] + p[1] + p[2];
            ++histogram[std::size_t(sum < top_index_8 ? sum : top_index_8)];
        }
    }
    return histogram;
}

uint32_t word_at(const unsigned char* p, int index) {
    uint16_t v;
    std::memcpy(&v, p + 2 * index, 2);
    return v;
}

// 8-byte pixels: each band counts on its own and adds its counts to the
// shared histogram once, under the lock.
template <typename Impl>
band_function<Impl> count_bpp8(std::vector<uint64_t>& shared, std::mutex& lock) {
    return [&shared, &lock](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end,
                            std::size_t) {
        std::vector<uint64_t> own(shared.size(), 0);
        const uint32_t top = uint32_t(own.size() - 1);
        for (auto it = begin; it != end; ++it) {
            const unsigned char* p = it.get();
            const uint32_t sum = word_at(p, 0) + word_at(p, 1) + word_at(p, 2);
            ++own[sum < top ? sum : top];
        }
        std::lock_guard<std::mutex> guard(lock);
        for (std::size_t i = 0; i < own.size(); ++i) shared[i] += own[i];
    };
}

template <typename Impl>
band_function<Impl> stretch_bpp4(float black, float scale) {
    const auto kernel = choose_kernel(&detail::stretch_bpp4_sse2, &detail::stretch_bpp4_avx2);
    return [kernel, black, scale](image_unified<Impl>&, unified_pixel_iterator<Impl> begin,
                                  unified_pixel_iterator<Impl> end, std::size_t) {
        // 4-byte rows are packed: the band is one run of pixels.
        const std::size_t done = kernel(begin.current, end.current, black, scale);
        detail::stretch_bpp4_rest(begin.current + 4 * done, end.current, black, scale);
    };
}

template <typename Impl>
band_function<Impl> stretch_bpp8(float black, float scale) {
    return [black, scale](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end,
                          std::size_t) {
        for (auto it = begin; it != end; ++it) {
            unsigned char* p = it.get();
            for (int channel = 0; channel < 3; ++channel) {
                const auto v =
                    static_cast<uint16_t>(detail::stretch_value(int32_t(word_at(p, channel)), black, scale, 65535.0f));
                std::memcpy(p + 2 * channel, &v, 2);
            }
        }
    };
}

template <typename Impl>
bool black_white_serves(int bytes_per_pixel) {
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        return bytes_per_pixel == 4 || bytes_per_pixel == 8;
    else
        return bytes_per_pixel == 4;
}

}  // namespace

template <typename Impl>
void image_unified<Impl>::adjust_black_white(float percent) {
    scoped_timer timer("adjust_black_white");
    const const_image_rows rows = rows_of(static_cast<const Impl&>(image));
    const int bytes = pixel_size_of(image);
    if (!black_white_serves<Impl>(bytes)) {
        std::cout << "adjust_black_white"
                  << " does not support images with " << bytes
                  << " bytes per pixel. Only 4 or 8 bytes per pixel are supported." << std::endl;
        return;
    }

    std::vector<uint64_t> histogram;
    if (bytes == 4) {
        histogram = histogram_bpp4(rows);
    } else {
        histogram.assign(top_index_16 + 1, 0);
        std::mutex lock;
        image_threaded_process<Impl>(*this, count_bpp8<Impl>(histogram, lock));
    }
    timer.add_step("count pixel brightness");

    const stretch_points points = find_points(histogram, threshold_for(percent, rows.width, rows.height));
    const float black = float(points.black_index) / 3.0f;
    const float white = float(points.white_index) / 3.0f;
    timer.add_step("calculate black and white point");
    // Points that met or crossed (a share of 50 % or more, or no pixels)
    // leave nothing to stretch between.
    if (!(white > black)) return;

    const float scale = (bytes == 4 ? 255.0f : 65535.0f) / (white - black);
    image_threaded_process<Impl>(*this,
                                 bytes == 4 ? stretch_bpp4<Impl>(black, scale) : stretch_bpp8<Impl>(black, scale));
    timer.add_step("adjust image");
}

#define KV_BLACK_WHITE(Impl) template void image_unified<Impl>::adjust_black_white(float);
KV_IMAGE_CONTAINERS(KV_BLACK_WHITE)
#undef KV_BLACK_WHITE

}  // namespace kv
