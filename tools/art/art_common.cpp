/*
 * Shared pieces of the art drawings. The sheet collects entries and converts each image to
 * non-premultiplied ARGB32, as entry requires; blank makes the premultiplied surfaces that the
 * drawings paint on. fill writes exact pixels, harden snaps pixels near a key colour onto it, and
 * the two text helpers lay glyph outlines along a baseline by their advances.
 */
#include "art.h"

#include <QPainter>

#include <cstdlib>

namespace art {

namespace {

QImage finished(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void sheet::add(const QString& path, const QImage& image, int slice) {
    entry e;
    e.path = path;
    e.image = finished(image);
    e.slice = slice;
    entries_.push_back(std::move(e));
}

void sheet::add_icon(const QString& path, const QImage& image, entry::icon kind) {
    // add pushes exactly one entry, so back() is the one just added.
    add(path, image);
    entries_.back().kind = kind;
}

void sheet::add_strip(const QString& path, const QImage& image, const cells& strip) {
    entry e;
    e.path = path;
    e.image = finished(image);
    e.strip = strip;
    entries_.push_back(std::move(e));
}

QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void fill(QImage& image, const QRect& r, const QColor& c) {
    QPainter p(&image);
    // Source mode replaces the pixels with c, alpha included, rather than blending over them, so a
    // transparent c clears.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, c);
}

void fill_pixel(QImage& image, int x, int y, const QColor& c) {
    fill(image, QRect(x, y, 1, 1), c);
}

void harden(QImage& image, const QColor& key) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The surfaces are premultiplied, so the pixel is unpremultiplied before its channels
            // are compared with the key. Pixels under alpha 200 stay as they are; one within 3 of
            // the key on each channel becomes the key, fully opaque. For example, with key (129,
            // 136, 133), a pixel (131, 135, 133) at alpha 220 becomes (129, 136, 133) at 255.
            const QColor c = QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
            if (c.alpha() < 200) continue;
            if (std::abs(c.red() - key.red()) <= 3 && std::abs(c.green() - key.green()) <= 3 &&
                std::abs(c.blue() - key.blue()) <= 3)
                image.setPixel(x, y, key.rgb());
        }
    }
}

QPainterPath text_path(const QRawFont& font, const QString& text, double x, double y) {
    QPainterPath path;
    const QVector<quint32> glyphs = font.glyphIndexesForString(text);
    const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QPointF pen(x, y);
    for (int i = 0; i < glyphs.size(); ++i) {
        // Each glyph's outline is placed at the pen, which then moves by that glyph's advance
        // vector.
        path.addPath(font.pathForGlyph(glyphs[i]).translated(pen));
        pen += advances[i];
    }
    return path;
}

double text_width(const QRawFont& font, const QString& text) {
    double w = 0;
    // Only the horizontal advances are summed, matching a run laid out by text_path.
    for (const QPointF& a : font.advancesForGlyphIndexes(font.glyphIndexesForString(text))) w += a.x();
    return w;
}

}  // namespace art
