#pragma once
// Shared by the soft-edge filter tests: images from packed bytes, seeded
// noise and masks, and a loop over both kernels and several worker counts.

#include "image_op_fixtures.h"

#include "kv/simd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace filter_test {

using bytes = std::vector<unsigned char>;

inline bytes noise(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    bytes out(count);
    for (auto& b : out) b = static_cast<unsigned char>(engine() & 0xFF);
    return out;
}

// Bytes of which about one in `zero_every` is 0, the rest 1..255.
inline bytes sparse_zeros(std::size_t count, unsigned seed, unsigned zero_every) {
    std::mt19937 engine(seed);
    bytes out(count);
    for (auto& b : out) b = engine() % zero_every == 0 ? 0 : static_cast<unsigned char>(1 + engine() % 255);
    return out;
}

// 4-byte pixels whose alpha is 0 in about one pixel of `zero_every`, 255 in
// as many, else noise.
inline bytes alpha_noise(std::size_t pixels, unsigned seed, unsigned zero_every) {
    std::mt19937 engine(seed);
    bytes out(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) out[4 * i + c] = static_cast<unsigned char>(engine() & 0xFF);
        const unsigned pick = engine() % zero_every;
        out[4 * i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<unsigned char>(engine() & 0xFF);
    }
    return out;
}

template <typename Image>
void write_bytes(Image& image, const bytes& packed) {
    const kv::image_rows r = kv::rows_of(image.image);
    const std::size_t row_bytes = std::size_t(r.width) * std::size_t(r.bytes_per_pixel);
    for (int y = 0; y < r.height; ++y) std::memcpy(r.row(y), packed.data() + y * row_bytes, row_bytes);
}

// An image of the container holding the packed bytes; bitmaps of 1 byte per
// pixel are made 8-bit.
template <typename Image>
Image from_bytes(const bytes& packed, int width, int height, int bytes_per_pixel) {
    Image image(width, height, false);
    if constexpr (std::is_same_v<Image, image_op_test::bitmap>)
        if (bytes_per_pixel != 4) image.image.set_bytes_per_pixel(bytes_per_pixel);
    write_bytes(image, packed);
    return image;
}

// Calls check(label) once per kernel (SSE2, then the run's choice: AVX2 or
// the scalar code) and worker count. Where the run asks for the best kernels
// and the processor has no AVX2, the case ends as skipped, not passed.
inline void for_each_kernel_and_workers(const std::vector<int>& worker_counts,
                                        const std::function<void(const std::string&)>& check) {
    for (bool sse2 : {true, false}) {
        std::optional<image_op_test::sse2_forced> forced;
        if (sse2) forced.emplace();
        const bool scalar = kv::use_scalar_kernels();
        if (!sse2 && !scalar && !kv::use_avx2()) {
            if (kv::chosen_kernels() == kv::kernel_choice::best) GTEST_SKIP() << "no AVX2 here: only SSE2 ran";
            continue;
        }
        for (int workers : worker_counts) {
            image_op_test::worker_count_override override_workers(workers);
            check(std::string(sse2     ? "SSE2"
                              : scalar ? "scalar"
                                       : "AVX2") +
                  ", " + std::to_string(workers) + " workers");
        }
    }
}

}  // namespace filter_test
