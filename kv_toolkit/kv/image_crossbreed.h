#pragma once
// A QImage in QImage::Format_ARGB32 (B, G, R, A bytes, rows of exactly
// 4 x width bytes) that templates written for kv::image_simple<4> also
// accept. Its pixels live only in the QImage part; the image_simple part
// stays empty, and the accessors below answer for the QImage.

#include "kv/image_simple.h"
#include "kv/pixel.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace kv {

class image_crossbreed : public image_simple<4, unsigned char>, public QImage {
public:
    image_crossbreed() = default;
    // Read by Qt and converted to ARGB32; an unreadable file gives a null image.
    explicit image_crossbreed(const QString& path);
    // Filled with the colour; an image Qt cannot allocate shows the
    // out-of-memory message and stays null.
    image_crossbreed(int width, int height, pixel_argb colour);
    image_crossbreed(const image_crossbreed&) = default;
    image_crossbreed(image_crossbreed&&) = default;
    image_crossbreed& operator=(const image_crossbreed&) = default;
    image_crossbreed& operator=(image_crossbreed&&) = default;
    ~image_crossbreed() override;

    // Shares the source (callers pass ARGB32 images); a null source makes
    // this image null.
    image_crossbreed& operator=(const QImage& source);

    using QImage::height;
    using QImage::width;
    int64_t count() const { return int64_t(width()) * height(); }
    static constexpr int bytes_per_pixel() { return 4; }
    int64_t bytes_per_line() const { return bytesPerLine(); }
    unsigned char* data() { return bits(); }
    const unsigned char* data() const { return constBits(); }
    unsigned char* data_row(int y) { return scanLine(y); }
    const unsigned char* data_row(int y) const { return constScanLine(y); }

    // The pixel at (x, y), both clamped into the image; null for a null image.
    pixel_argb* pixel_clamped(int x, int y);
    const pixel_argb* pixel_clamped(int x, int y) const;

    // A deep copy.
    image_unified<image_crossbreed> to_crossbreed() const;

    // ARGB32, every pixel 0, in freshly mapped memory that costs nothing
    // until it is written: a photograph-sized image that is rarely or never
    // read (a view's placeholder) is made without a pass over its bytes.
    // Null (with the out-of-memory message) when the memory is refused.
    static image_crossbreed zeroed(int width, int height);
};

}  // namespace kv
