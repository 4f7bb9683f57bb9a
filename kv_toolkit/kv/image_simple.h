#pragma once
// The plain pixel container: N bytes per pixel (1 grey; 3 R, G, B; 4 B, G, R,
// A), rows top-down without padding, in one 16-byte aligned block with spare
// bytes behind the last pixel so that vector kernels may load whole SSE2 or
// AVX2 registers at the end of a row or the image.

#include "kv/exiftool_tag_map.h"
#include "kv/pixel_memory.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace kv {

class image_freeimage;
class image_crossbreed;
template <typename Impl>
class image_unified;

// Bytes behind the last pixel that a block always has: one AVX2 register.
constexpr std::size_t pixel_block_spare_bytes = 32;
// Alignment of the first pixel.
constexpr std::size_t pixel_block_alignment = 16;

// Size in bytes of the block for width x height pixels of the given size,
// alignment slack and spare bytes included; 0 for no pixels. Computed in 64
// bits; a negative dimension or a size no block can have throws
// std::bad_alloc.
std::size_t pixel_block_bytes(int64_t width, int64_t height, int bytes_per_pixel);

template <int N, typename T = unsigned char>
class image_simple {
public:
    static_assert(N == 1 || N == 3 || N == 4, "1, 3 or 4 bytes per pixel");

    image_simple() = default;
    // Pixels not initialised.
    image_simple(int width, int height);
    // N = 1: the grey value (B + G + R) / 3; N = 3: R, G, B; N = 4: the
    // ARGB32 words. The file is read by Qt; one that cannot be read gives an
    // empty image. The flag and the tags are not used.
    explicit image_simple(const QString& path, bool unused = false, const exif_tag_map& tags = {});
    explicit image_simple(const image_freeimage& source);
    image_simple(const image_simple& other);
    image_simple(image_simple&& other) noexcept;
    image_simple& operator=(const image_simple& other);
    image_simple& operator=(image_simple&& other) noexcept;
    ~image_simple();

    int width() const { return width_; }
    int height() const { return height_; }
    int64_t count() const { return count_; }
    static constexpr int bytes_per_pixel() { return N; }
    int64_t bytes_per_line() const { return int64_t(width_) * N; }
    T* data() const { return data_; }
    T* data_row(int y) const { return data_ + int64_t(y) * width_ * N; }

    // A crossbreed copy of the pixels (4 bytes per pixel only).
    image_unified<image_crossbreed> to_crossbreed() const;

private:
    // Replaces the block by one for width x height pixels.
    void allocate(int width, int height);
    void release();

    int32_t width_ = 0;
    int32_t height_ = 0;
    // The block: from malloc, or for very large images mapped, so that its
    // first writes fault once per huge page (kv/pixel_memory.h).
    void* buffer_ = nullptr;
    mapped_pixels mapped_;
    T* data_ = nullptr;
    int64_t count_ = 0;
};

template <>
image_unified<image_crossbreed> image_simple<4, unsigned char>::to_crossbreed() const;

extern template class image_simple<1, unsigned char>;
extern template class image_simple<3, unsigned char>;
extern template class image_simple<4, unsigned char>;

}  // namespace kv
