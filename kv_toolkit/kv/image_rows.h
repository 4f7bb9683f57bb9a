#pragma once
// The rows of one container's pixels as plain addresses, for the stripe
// functions of the image operations.
//
// A view is taken by the operation's front, on the caller's thread, and the
// stripes running on the workers only do arithmetic on it: QImage::bits()
// may detach and counts every call, and a FreeImage scan line y lies at
// scan line 0 plus y times the pitch.

#include "kv/diagnostics.h"
#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace kv {

template <typename Byte>
struct basic_image_rows {
    Byte* first = nullptr;  // row 0, column 0
    int64_t pitch = 0;      // bytes from the start of one row to the next
    int32_t width = 0;
    int32_t height = 0;
    // 0 for bitmaps of fewer than 8 bits per pixel.
    int32_t bytes_per_pixel = 0;

    Byte* row(int64_t y) const { return first + y * pitch; }
    Byte* at(int64_t x, int64_t y) const { return row(y) + x * bytes_per_pixel; }
    bool empty() const { return first == nullptr || width <= 0 || height <= 0; }
};

using image_rows = basic_image_rows<unsigned char>;
using const_image_rows = basic_image_rows<const unsigned char>;

template <int N>
image_rows rows_of(image_simple<N, unsigned char>& image) {
    return {image.data(), image.bytes_per_line(), image.width(), image.height(), N};
}

template <int N>
const_image_rows rows_of(const image_simple<N, unsigned char>& image) {
    return {image.data(), image.bytes_per_line(), image.width(), image.height(), N};
}

// The crossbreed's real depth: an image adopted from a QImage keeps that
// image's format.
inline image_rows rows_of(image_crossbreed& image) {
    if (image.isNull()) return {};
    return {image.bits(), image.bytesPerLine(), image.width(), image.height(), image.depth() / 8};
}

inline const_image_rows rows_of(const image_crossbreed& image) {
    if (image.isNull()) return {};
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height(), image.depth() / 8};
}

inline image_rows rows_of(image_freeimage& image) {
    if (image.width() <= 0 || image.height() <= 0) return {};
    return {image.data_row(0), image.bytes_per_line(), image.width(), image.height(), image.bytes_per_pixel()};
}

inline const_image_rows rows_of(const image_freeimage& image) {
    if (image.width() <= 0 || image.height() <= 0) return {};
    return {image.data_row(0), image.bytes_per_line(), image.width(), image.height(), image.bytes_per_pixel()};
}

// The pixel size an operation judges an image by: the container's own; an
// empty crossbreed counts with the 4 bytes of its ARGB32 format.
template <typename Impl>
int pixel_size_of(const Impl& image) {
    const int bytes = rows_of(image).bytes_per_pixel;
    if constexpr (std::is_same_v<Impl, image_crossbreed>)
        if (bytes == 0) return 4;
    return bytes;
}

// The check of the 32-bit pixel accessor, made by operations that address
// crossbreed rows or FreeImage scan lines as 32-bit words before any stripe
// runs.
inline void check_word_pixels(const const_image_rows& rows) {
    if (rows.empty()) return;
    const int bpp_ = rows.bytes_per_pixel;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(bpp_==4);
    // clang-format on
}

// The refusal of an operation that has no form for the image's pixel size,
// thrown before any pixel changes; `sizes` names the sizes it has ("1 or 4").
[[noreturn]] inline void refuse_pixel_size(const char* operation, const char* sizes) {
    throw kv::exception(std::string("ERROR: ") + operation + " currently only available for a bpp of " + sizes + ".");
}

}  // namespace kv
