/*
 * Builds test sprite strips in which every frame cell is painted in a colour whose red channel is
 * the frame index, with green 200 and blue 100, and the rest of the strip in the outside colour.
 * frame_of turns a pixel back into its index and rejects any other colour. uniform_frame gives a
 * frame only when an entire grab shows that one colour.
 */
#include "strip_fixtures.h"

#include <QPainter>

namespace strip_fixtures {

QRgb frame_colour(int i) {
    return qRgb(i, 200, 100);
}

int frame_of(QRgb rgb) {
    if (qAlpha(rgb) != 255 || qGreen(rgb) != 200 || qBlue(rgb) != 100) return -1;
    return qRed(rgb);
}

QImage make_strip(QSize size, QRect frame_0, QPoint pitch, int frames) {
    QImage strip(size, QImage::Format_ARGB32);
    strip.fill(outside);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i) painter.fillRect(frame_0.translated(pitch * i), QColor(frame_colour(i)));
    return strip;
}

QImage fader_normal_strip() {
    return make_strip({250, 4840}, {10, 9, 230, 22}, {0, 40}, 121);
}
QImage fader_medium_strip() {
    return make_strip({200, 4840}, {8, 9, 185, 22}, {0, 40}, 121);
}
QImage fader_small_strip() {
    return make_strip({85, 3872}, {2, 10, 81, 12}, {0, 32}, 121);
}
QImage fader_vertical_strip() {
    return make_strip({4840, 250}, {9, 10, 22, 230}, {40, 0}, 121);
}
QImage dial_strip() {
    return make_strip({69, 4209}, {18, 17, 33, 40}, {0, 69}, 61);
}

// The grab is converted to ARGB32 first, so pixel() compares opaque ARGB values in every format.
// An empty image, or a single stray pixel, gives -1.
int uniform_frame(const QImage& grab) {
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return -1;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return -1;
    return frame_of(first);
}

}  // namespace strip_fixtures
