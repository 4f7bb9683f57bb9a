#pragma once
// Shared by the image operation tests: pattern images of every container and
// pixel size, their bytes, and switches for the worker count and the kernels.

#include "kv/image_rows.h"
#include "kv/image_unified.h"
#include "kv/simd.h"

#include <QImage>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace image_op_test {

using simple1 = kv::image_unified<kv::image_simple<1, unsigned char>>;
using simple3 = kv::image_unified<kv::image_simple<3, unsigned char>>;
using simple4 = kv::image_unified<kv::image_simple<4, unsigned char>>;
using crossbreed = kv::image_unified<kv::image_crossbreed>;
using bitmap = kv::image_unified<kv::image_freeimage>;

// Sets the worker count of the passes for the life of the object.
class worker_count_override {
public:
    explicit worker_count_override(int count);
    ~worker_count_override();
};

// Runs the SSE2 kernels for the life of the object, then the kernels of
// the run's choice again.
class sse2_forced {
public:
    sse2_forced();
    ~sse2_forced();

private:
    kv::kernel_choice before_;
};

// Byte b of pixel (x, y) of the pattern: neighbouring pixels and bytes differ.
inline unsigned char pattern_byte(int x, int y, int b, int seed = 0) {
    return static_cast<unsigned char>(x * 37 + y * 101 + b * 59 + seed * 13 + 7);
}

template <typename Impl>
kv::const_image_rows rows(const kv::image_unified<Impl>& image) {
    return kv::rows_of(image.image);
}

template <typename Impl>
std::vector<unsigned char> pixel_at(const kv::image_unified<Impl>& image, int x, int y) {
    const kv::const_image_rows r = rows(image);
    const unsigned char* p = r.at(x, y);
    return std::vector<unsigned char>(p, p + r.bytes_per_pixel);
}

// Every pixel's bytes, row after row, without row padding.
template <typename Impl>
std::vector<unsigned char> visible_bytes(const kv::image_unified<Impl>& image) {
    const kv::const_image_rows r = rows(image);
    std::vector<unsigned char> bytes;
    if (r.empty()) return bytes;
    for (int y = 0; y < r.height; ++y)
        bytes.insert(bytes.end(), r.row(y), r.row(y) + int64_t(r.width) * r.bytes_per_pixel);
    return bytes;
}

template <typename Impl>
void write_pattern(kv::image_unified<Impl>& image, int seed = 0) {
    const kv::image_rows r = kv::rows_of(image.image);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            for (int b = 0; b < r.bytes_per_pixel; ++b) r.at(x, y)[b] = pattern_byte(x, y, b, seed);
}

// Every byte of every pixel from a seeded generator, so that neighbours
// have no relation a rule could lean on.
template <typename Impl>
void fill_random(kv::image_unified<Impl>& image, unsigned seed) {
    std::mt19937 random(seed);
    const kv::image_rows r = kv::rows_of(image.image);
    for (int y = 0; y < r.height; ++y)
        for (int64_t i = 0; i < int64_t(r.width) * r.bytes_per_pixel; ++i)
            r.row(y)[i] = static_cast<unsigned char>(random() & 255);
}

template <typename Image>
Image pattern(int width, int height, int seed = 0) {
    Image image(width, height, false);
    write_pattern(image, seed);
    return image;
}

crossbreed crossbreed_pattern(int width, int height, QImage::Format format, int seed = 0);
// A bitmap of 1, 2, 3, 4, 6 or 8 bytes per pixel.
bitmap bitmap_pattern(int width, int height, int bytes_per_pixel, int seed = 0);

// Calls f(name, image) with a pattern image of every container and pixel size.
template <typename F>
void for_each_pixel_kind(int width, int height, F&& f) {
    f(std::string("simple 1 byte"), pattern<simple1>(width, height));
    f(std::string("simple 3 bytes"), pattern<simple3>(width, height));
    f(std::string("simple 4 bytes"), pattern<simple4>(width, height));
    f(std::string("crossbreed ARGB32"), crossbreed_pattern(width, height, QImage::Format_ARGB32));
    f(std::string("crossbreed RGB888"), crossbreed_pattern(width, height, QImage::Format_RGB888));
    for (int bytes : {1, 2, 3, 4, 6, 8})
        f("bitmap " + std::to_string(bytes) + " bytes", bitmap_pattern(width, height, bytes));
}

// The bytes of Little CMS's built-in sRGB profile.
std::vector<unsigned char> srgb_profile_bytes();

}  // namespace image_op_test
