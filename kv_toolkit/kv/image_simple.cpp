/*
 * Implements image_simple, a pixel container of N bytes per pixel whose memory is a raw block,
 * taken from malloc or from mapped_pixels and aligned by hand. pixel_block_bytes sizes the block
 * with overflow checks, and allocate obtains the new block before release drops the old one, so a
 * failed size check or malloc leaves the image as it was. The constructors fill the block from a
 * file read through QImage ARGB32, or from a FreeImage bitmap that is first converted to N bytes.
 * Copying goes through allocate, and moving swaps the fields. Only the 1-, 3- and 4-channel forms
 * are instantiated.
 */
#include "kv/image_simple.h"

#include "kv/diagnostics.h"
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"
#include "kv/shared_qimage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kv {

namespace {

// The first pixel lies at most one alignment step into the block.
constexpr uint64_t block_overhead = pixel_block_alignment + pixel_block_spare_bytes;

}  // namespace

std::size_t pixel_block_bytes(int64_t width, int64_t height, int bytes_per_pixel) {
    // Negative sizes and pixel sizes below 1 are reported as bad_alloc rather than returned. A
    // zero width or height needs no block and yields 0.
    if (width < 0 || height < 0 || bytes_per_pixel < 1) throw std::bad_alloc();
    if (width == 0 || height == 0) return 0;
    // Pointer differences inside the block must stay representable.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    // h is nonzero here, so the division is defined. It rejects any w*h that would pass the limit
    // before the product is formed.
    if (w > limit / h) throw std::bad_alloc();
    const uint64_t count = w * h;
    // The overhead is subtracted before dividing, so count*bytes_per_pixel plus the overhead
    // cannot pass the limit either.
    if (count > (limit - block_overhead) / static_cast<uint64_t>(bytes_per_pixel)) throw std::bad_alloc();
    const uint64_t bytes = count * static_cast<uint64_t>(bytes_per_pixel) + block_overhead;
    if (bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    return static_cast<std::size_t>(bytes);
}

namespace {

// glibc maps a block of this size or more afresh on every malloc, one page
// fault per 4 KiB at the first writes (64 MiB: half a second in a virtual
// machine). Mapped here, such a block faults once per huge page. Smaller
// blocks stay with malloc, which reuses freed memory without new faults.
constexpr std::size_t mapped_from = std::size_t(32) << 20;

}  // namespace

template <int N, typename T>
void image_simple<N, T>::allocate(int width, int height) {
    const std::size_t bytes = pixel_block_bytes(width, height, N);
    mapped_pixels mapped;
    // Only blocks of mapped_from bytes or more try a mapping. If mapped is empty afterwards, the
    // block comes from malloc below.
    if (bytes >= mapped_from) mapped = mapped_pixels(bytes);
    void* block = mapped ? mapped.data() : nullptr;
    if (bytes != 0 && !block) {
        block = std::malloc(bytes);
        if (!block) throw std::bad_alloc();
    }
    // The old pixels are dropped only now, after the new block exists.
    release();
    if (mapped)
        mapped_ = std::move(mapped);
    else
        buffer_ = block;
    if (block) {
        // Adding a full alignment step and masking down gives the first aligned address strictly
        // after block. With an alignment of 64, a block at 0x1008 starts its pixels at 0x1040, and
        // one at 0x1000 also starts at 0x1040. The mask holds only for a power-of-two alignment.
        const uintptr_t start = reinterpret_cast<uintptr_t>(block) + pixel_block_alignment;
        data_ = reinterpret_cast<T*>(start & ~uintptr_t(pixel_block_alignment - 1));
    }
    width_ = width;
    height_ = height;
    // count_ stays 0 for a zero area, which the constructors test before touching pixels.
    count_ = block ? int64_t(width) * int64_t(height) : 0;
}

template <int N, typename T>
void image_simple<N, T>::release() {
    // In the mapped case buffer_ is null and free does nothing. The mapping is dropped by
    // replacing mapped_.
    std::free(buffer_);
    buffer_ = nullptr;
    mapped_ = mapped_pixels();
    data_ = nullptr;
    count_ = 0;
    width_ = 0;
    height_ = 0;
}

template <int N, typename T>
image_simple<N, T>::image_simple(int width, int height) {
    allocate(width, height);
}

template <int N, typename T>
image_simple<N, T>::image_simple(const QString& path, bool, const exif_tag_map&) {
    shared_qimage file(path.trimmed());
    // ARGB32 holds each pixel as the word 0xAARRGGBB, so on little-endian hosts the bytes are B,
    // G, R, A. The 3-channel form stores R, G, B, and all forms drop alpha except the 4-channel
    // one.
    shared_qimage argb = file.converted(QImage::Format_ARGB32, Qt::AutoColor);
    allocate(argb.width(), argb.height());
    // An unreadable or empty file gives a zero area and leaves the image empty.
    if (count_ == 0) return;
    const QImage& pixels = argb.image();
    for (int y = 0; y < height_; ++y) {
        const unsigned char* src = pixels.constScanLine(y);
        T* dst = data_row(y);
        if constexpr (N == 4) {
            std::memcpy(dst, src, std::size_t(width_) * 4);
        } else {
            for (int x = 0; x < width_; ++x, src += 4, dst += N) {
                if constexpr (N == 3) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                } else {
                    // A plain mean without weights: 30, 60, 90 gives 60.
                    dst[0] = static_cast<T>((src[0] + src[1] + src[2]) / 3);
                }
            }
        }
    }
}

template <int N, typename T>
image_simple<N, T>::image_simple(const image_freeimage& source) {
    if (source.width() <= 0 || source.height() <= 0) return;

    // Everything that may refuse the source comes before the block, which a
    // throwing constructor would not free.
    image_freeimage converted;
    const image_freeimage* from = &source;
    // The 3-channel form has no conversion, and any other pixel size throws.
    if (source.bytes_per_pixel() != N) {
        if constexpr (N == 3) {
            throw kv::exception("ERROR: unsupported image conversion.");
        } else {
            converted = source;
            if constexpr (N == 1) {
                // 1- and 4-bit bitmaps have no grey rule of their own.
                if (converted.bytes_per_pixel() == 0)
                    converted.set_bytes_per_pixel(1);
                else
                    converted.convert_to_8_bits();
            } else {
                converted.convert_to_32_bits();
            }
            // A conversion that gave another size or shape is refused here, while nothing has been
            // allocated yet.
            if (converted.bytes_per_pixel() != N || converted.width() != source.width() ||
                converted.height() != source.height())
                throw kv::exception("ERROR: unsupported image conversion.");
            from = &converted;
        }
    }
    allocate(source.width(), source.height());

    for (int y = 0; y < height_; ++y) {
        const unsigned char* src = from->data_row(y);
        T* dst = data_row(y);
        if constexpr (N == 3) {
            // FreeImage keeps 24-bit pixels as B, G, R.
            for (int x = 0; x < width_; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else {
            // The 4-channel form keeps FreeImage's own byte order.
            std::memcpy(dst, src, std::size_t(width_) * N);
        }
    }
}

template <int N, typename T>
image_simple<N, T>::image_simple(const image_simple& other) {
    allocate(other.width_, other.height_);
    if (count_) std::memcpy(data_, other.data_, std::size_t(count_) * N);
}

template <int N, typename T>
image_simple<N, T>::image_simple(image_simple&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      buffer_(other.buffer_),
      mapped_(std::move(other.mapped_)),
      data_(other.data_),
      count_(other.count_) {
    other.buffer_ = nullptr;
    other.data_ = nullptr;
    other.count_ = 0;
    other.width_ = 0;
    other.height_ = 0;
}

template <int N, typename T>
image_simple<N, T>& image_simple<N, T>::operator=(const image_simple& other) {
    if (this != &other) {
        // A failed allocation throws from the copy before this image changes.
        image_simple copy(other);
        *this = std::move(copy);
    }
    return *this;
}

template <int N, typename T>
image_simple<N, T>& image_simple<N, T>::operator=(image_simple&& other) noexcept {
    if (this != &other) {
        // The swaps hand the emptied state to other, including its null buffer_.
        release();
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(buffer_, other.buffer_);
        std::swap(mapped_, other.mapped_);
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
    }
    return *this;
}

template <int N, typename T>
image_simple<N, T>::~image_simple() {
    std::free(buffer_);
}

template <>
image_unified<image_crossbreed> image_simple<4, unsigned char>::to_crossbreed() const {
    // The result is first filled with opaque white, and the copy only runs when it was created.
    image_crossbreed result(width_, height_, pixel_argb(0xFFFFFFFFu));
    if (width_ > 0 && height_ > 0 && !result.isNull()) {
        for (int y = 0; y < height_; ++y) std::memcpy(result.scanLine(y), data_row(y), std::size_t(width_) * 4);
    }
    return image_unified<image_crossbreed>(std::move(result));
}

template class image_simple<1, unsigned char>;
template class image_simple<3, unsigned char>;
template class image_simple<4, unsigned char>;

}  // namespace kv
