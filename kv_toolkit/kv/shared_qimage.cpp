/*
 * Wraps a QImage in a shared_ptr so that copies of a shared_qimage share one image. Every accessor
 * goes through ensure(), which creates an empty QImage on first use, so a default-constructed
 * object never dereferences a null pointer. The sized constructor zero-fills the image through
 * fill_rect and reports a failed allocation. converted() gives the result a pointer of its own, so
 * converting never changes the source.
 */
#include "kv/shared_qimage.h"

#include "kv/out_of_memory.h"

#include <cstring>

namespace kv {

shared_qimage::shared_qimage(QSize size, QImage::Format format) : image_(std::make_shared<QImage>(size, format)) {
    // The rectangle from (0,0) to (w-1,h-1) covers the whole image. fill_rect returns at once for
    // a null image or a depth other than 32, so only 32-bit formats are zeroed here.
    fill_rect(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)), 0);
    // A 0x0 request also yields a null QImage, but that is not a failed allocation, so it is kept
    // out of the message.
    if (image_->isNull() && !(size.width() == 0 && size.height() == 0))
        show_out_of_memory_message(size.width(), size.height());
}

shared_qimage::shared_qimage(const QString& path) : image_(std::make_shared<QImage>(path)) {}

QImage& shared_qimage::ensure() {
    // Lazy creation keeps the default constructor cheap, and it lets every accessor return a
    // reference.
    if (!image_) image_ = std::make_shared<QImage>();
    return *image_;
}

QImage& shared_qimage::image() {
    return ensure();
}

bool shared_qimage::save(const QString& path, const char* format, int quality) {
    return ensure().save(path, format, quality);
}

shared_qimage shared_qimage::converted(QImage::Format format, Qt::ImageConversionFlags flags) {
    shared_qimage result;
    result.image_ = std::make_shared<QImage>(ensure().convertToFormat(format, flags));
    return result;
}

shared_qimage shared_qimage::converted(QImage::Format format, const QVector<QRgb>& color_table,
                                       Qt::ImageConversionFlags flags) {
    shared_qimage result;
    result.image_ = std::make_shared<QImage>(ensure().convertToFormat(format, color_table, flags));
    return result;
}

int shared_qimage::width() {
    return ensure().width();
}
int shared_qimage::height() {
    return ensure().height();
}

void shared_qimage::fill_rect(const QRect& rect, uint32_t value) {
    if (!image_ || image_->isNull() || image_->depth() != 32) return;
    QImage& img = *image_;
    const int64_t w = img.width();
    const int64_t h = img.height();
    // Clamping to the image bounds means that, for example, a rect spanning x from -5 to 10 on an
    // 8-wide image writes x 0 through 7. An empty overlap leaves left > right or top > bottom, and
    // then no loop runs.
    const int64_t left = std::max<int64_t>(rect.left(), 0);
    const int64_t right = std::min<int64_t>(rect.right(), w - 1);
    const int64_t top = std::max<int64_t>(rect.top(), 0);
    const int64_t bottom = std::min<int64_t>(rect.bottom(), h - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        // The depth check above guarantees 4-byte pixels, so indexing the scan line as uint32_t
        // reaches pixel x.
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(static_cast<int>(y)));
        for (int64_t x = left; x <= right; ++x) row[x] = value;
    }
}

}  // namespace kv
