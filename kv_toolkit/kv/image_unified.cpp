/*
 * Defines the per-container constructors and the colour mean of image_unified. The sized
 * constructors either fill the new pixels or leave them as they are, depending on the flag and the
 * container. The constructors from a QImage copy the pixels and report the copy's size to
 * image_copy_counter. average_color sums the channels in a single-band pass and divides by the
 * pixel count.
 */
#include "kv/image_unified.h"

#include "kv/image_copies.h"
#include "kv/image_threaded_process.h"
#include "kv/out_of_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kv {

template <>
image_unified<image_freeimage>::image_unified(int width, int height, bool opaque)
    : image(width, height, pixel_argb(opaque ? 0xFF000000u : 0u)) {}

template <>
image_unified<image_crossbreed>::image_unified(int width, int height, bool opaque) {
    if (opaque) {
        image = image_crossbreed(width, height, pixel_argb(0xFF000000u));
        return;
    }
    QImage pixels(width, height, QImage::Format_ARGB32);
    // A failed allocation leaves the QImage null, but so does a zero width or height, so the
    // message is shown only when both are non-zero.
    if (pixels.isNull() && width != 0 && height != 0) show_out_of_memory_message(width, height);
    image = pixels;
}

template <>
image_unified<image_simple<4, unsigned char>>::image_unified(int width, int height, bool opaque)
    : image(width, height) {
    // With no pixels there is nothing to fill, and data() may not point to a block.
    if (!opaque || image.count() == 0) return;
    const uint32_t black = 0xFF000000u;
    // Each 4-byte pixel is written as one 32-bit word, so opaque black costs one store per pixel.
    auto* words = reinterpret_cast<uint32_t*>(image.data());
    std::fill(words, words + image.count(), black);
}

template <>
image_unified<image_simple<3, unsigned char>>::image_unified(int width, int height, bool zero) : image(width, height) {
    if (zero && image.count()) std::memset(image.data(), 0, std::size_t(image.count()) * 3);
}

template <>
image_unified<image_simple<1, unsigned char>>::image_unified(int width, int height, bool zero) : image(width, height) {
    if (zero && image.count()) std::memset(image.data(), 0, std::size_t(image.count()));
}

template <>
image_unified<image_crossbreed>::image_unified(const QImage& source) {
    image = source.copy();
    if (!image.isNull()) image_copy_counter::note(image.width(), image.height());
}

template <>
image_unified<image_freeimage>::image_unified(const QImage& source) {
    // Rows are copied by their own lengths. A source of another depth is
    // brought to ARGB32 first: its rows are shorter than the bitmap's.
    const QImage argb = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_ARGB32);
    image = image_freeimage(argb.width(), argb.height(), false);
    // This check also guarantees the width * 4 bytes each row copy writes into the bitmap.
    if (argb.width() <= 0 || argb.height() <= 0 || image.bytes_per_pixel() != 4) return;
    image_copy_counter::note(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(image.data_row(y), argb.constScanLine(y), std::size_t(argb.width()) * 4);
}

template <>
pixel_argb image_unified<image_crossbreed>::average_color() {
    uint64_t red = 0, green = 0, blue = 0;
    // Mode 1 gives a single band run on the calling thread, so the captured sums are updated
    // without locking.
    image_threaded_process<image_crossbreed, 1>(
        *this, [&](image_unified<image_crossbreed>&, unified_pixel_iterator<image_crossbreed> begin,
                   unified_pixel_iterator<image_crossbreed> end, std::size_t) {
            for (auto it = begin; it != end; ++it) {
                const unsigned char* p = it.get();
                blue += p[0];
                green += p[1];
                red += p[2];
            }
        });
    uint64_t count = uint64_t(image.count());
    // For an empty image all sums are 0 and the divisor becomes 1, giving opaque black.
    if (count < 2) count = 1;
    // Integer division truncates: a red sum of 5 over 2 pixels gives 2.
    return pixel_argb(0xFF, uint8_t(red / count), uint8_t(green / count), uint8_t(blue / count));
}

}  // namespace kv
