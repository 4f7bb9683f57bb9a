/*
 * Builds ARGB32 images in several ways: from a file, filled with a colour, shared from another
 * QImage, or over zero-filled mapped memory. Every failed allocation shows the out-of-memory
 * message and leaves the image null. Pixel access clamps coordinates into the image.
 */
#include "kv/image_crossbreed.h"

#include "kv/image_unified.h"
#include "kv/out_of_memory.h"
#include "kv/pixel_memory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace kv {

image_crossbreed::image_crossbreed(const QString& path)
    : QImage(QImage(path).convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly)) {}

image_crossbreed::image_crossbreed(int width, int height, pixel_argb colour)
    : QImage(width, height, QImage::Format_ARGB32) {
    if (isNull()) {
        // A zero-sized request is null on purpose, so it gets no message.
        if (width != 0 && height != 0) show_out_of_memory_message(width, height);
        return;
    }
    fill(colour.value);
}

image_crossbreed::~image_crossbreed() = default;

image_crossbreed& image_crossbreed::operator=(const QImage& source) {
    if (source.isNull()) {
        QImage::operator=(QImage());
        return *this;
    }
    QImage::operator=(source);
    // Qt copies an image that is being painted on; when that copy could not
    // be made, the result has lost its size.
    if (rect() != source.rect()) show_out_of_memory_message(width(), height());
    return *this;
}

const pixel_argb* image_crossbreed::pixel_clamped(int x, int y) const {
    if (isNull()) return nullptr;
    // For example, in a 100-pixel-wide image x = -5 becomes 0 and x = 250 becomes 99.
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return reinterpret_cast<const pixel_argb*>(constScanLine(y)) + x;
}

pixel_argb* image_crossbreed::pixel_clamped(int x, int y) {
    if (isNull()) return nullptr;
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return reinterpret_cast<pixel_argb*>(scanLine(y)) + x;
}

image_crossbreed image_crossbreed::zeroed(int width, int height) {
    image_crossbreed result;
    if (width <= 0 || height <= 0) return result;
    const int64_t pitch = int64_t(width) * 4;
    // QImage takes bytes per line as an int, so a width above about 536 million pixels cannot be
    // described.
    if (pitch > std::numeric_limits<int>::max()) {
        show_out_of_memory_message(width, height);
        return result;
    }
    auto memory = std::make_unique<mapped_pixels>(std::size_t(pitch) * std::size_t(height));
    if (!*memory) {
        show_out_of_memory_message(width, height);
        return result;
    }
    unsigned char* pixels = memory->data();
    const QImage image(
        pixels, width, height, int(pitch), QImage::Format_ARGB32,
        [](void* owned) { delete static_cast<mapped_pixels*>(owned); }, memory.get());
    if (image.isNull()) {
        show_out_of_memory_message(width, height);
        return result;
    }
    // The image owns the mapping from here on and frees it with its last copy.
    memory.release();
    result.QImage::operator=(image);
    return result;
}

image_unified<image_crossbreed> image_crossbreed::to_crossbreed() const {
    return image_unified<image_crossbreed>(static_cast<const QImage&>(*this));
}

}  // namespace kv
