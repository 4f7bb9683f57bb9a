#include "kv/image_crossbreed.h"

#include "kv/image_unified.h"
#include "kv/out_of_memory.h"

#include <algorithm>

namespace kv {

image_crossbreed::image_crossbreed(const QString& path)
    : QImage(QImage(path).convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly)) {}

image_crossbreed::image_crossbreed(int width, int height, pixel_argb colour)
    : QImage(width, height, QImage::Format_ARGB32) {
    if (isNull()) {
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

image_unified<image_crossbreed> image_crossbreed::to_crossbreed() const {
    return image_unified<image_crossbreed>(static_cast<const QImage&>(*this));
}

}  // namespace kv
