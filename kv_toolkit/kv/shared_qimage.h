#pragma once
// A QImage shared between copies; the plain containers read and write image
// files through it.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

namespace kv {

class shared_qimage {
public:
    shared_qimage() = default;
    // A zero-filled image; an image Qt cannot allocate shows the
    // out-of-memory message and stays null.
    shared_qimage(QSize size, QImage::Format format);
    explicit shared_qimage(const QString& path);

    bool save(const QString& path, const char* format = nullptr, int quality = -1);
    shared_qimage converted(QImage::Format format, Qt::ImageConversionFlags flags = Qt::AutoColor);
    shared_qimage converted(QImage::Format format, const QVector<QRgb>& color_table,
                            Qt::ImageConversionFlags flags = Qt::AutoColor);
    int width();
    int height();
    // Writes value into every 32-bit pixel of rect (corners inclusive) that
    // lies inside the image.
    void fill_rect(const QRect& rect, uint32_t value);

    QImage& image();

private:
    QImage& ensure();
    std::shared_ptr<QImage> image_;
};

}  // namespace kv
