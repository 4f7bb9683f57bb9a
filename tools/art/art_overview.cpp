// The overview sheet: every image on the window colour, at 1x and at 3x
// (pixels enlarged, not smoothed); a strip shows its cells 0, 30, 60, 90 and
// 120 (those it has); a 9-slice image also shows a 64 x 22 button made of it.
#include "art.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace art {

namespace {

constexpr int margin = 16;
constexpr int gap = 24;
constexpr int sheet_width = 2200;
constexpr int label_height = 18;

// The pictures one entry shows, side by side.
std::vector<QImage> pictures(const entry& e) {
    std::vector<QImage> out;
    if (e.strip.count > 0) {
        for (int i : {0, 30, 60, 90, 120})
            if (i < e.strip.count) out.push_back(e.image.copy(e.strip.cell(i)));
    } else {
        out.push_back(e.image);
    }
    return out;
}

QImage nine_slice(const QImage& src, int slice, int w, int h) {
    QImage out = blank(w, h);
    QPainter p(&out);
    const int sw = src.width(), sh = src.height();
    const int xs[4] = {0, slice, sw - slice, sw};
    const int ys[4] = {0, slice, sh - slice, sh};
    const int xd[4] = {0, slice, w - slice, w};
    const int yd[4] = {0, slice, h - slice, h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            p.drawImage(QRect(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]), src,
                        QRect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
    return out;
}

struct block {
    const entry* e;
    std::vector<QImage> pics;
    QSize size;
};

QSize row_size(const std::vector<QImage>& pics, int zoom) {
    int w = 0, h = 0;
    for (const QImage& p : pics) {
        w += p.width() * zoom + 6;
        h = std::max(h, p.height() * zoom);
    }
    return QSize(w, h);
}

}  // namespace

QImage overview(const sheet& s, const fonts& f) {
    std::vector<block> blocks;
    for (const entry& e : s.entries()) {
        block b{&e, pictures(e), {}};
        if (e.slice > 0) b.pics.push_back(nine_slice(e.image, e.slice, 64, 22));
        const QSize one = row_size(b.pics, 1);
        const QSize three = row_size(b.pics, 3);
        b.size = QSize(std::max({one.width(), three.width(), 200}), label_height + one.height() + 8 + three.height());
        blocks.push_back(std::move(b));
    }
    // Small pictures first, so the sheet reads from icons to the cone.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const block& a, const block& b) { return a.size.height() < b.size.height(); });

    // Lay out in rows.
    std::vector<QPoint> at;
    int x = margin, y = margin, row_h = 0;
    for (const block& b : blocks) {
        if (x > margin && x + b.size.width() > sheet_width - margin) {
            x = margin;
            y += row_h + gap;
            row_h = 0;
        }
        at.emplace_back(x, y);
        x += b.size.width() + gap;
        row_h = std::max(row_h, b.size.height());
    }
    const int height = y + row_h + margin;

    QImage out(sheet_width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(palette::window);
    QPainter p(&out);
    QRawFont label = f.regular;
    label.setPixelSize(12);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const block& b = blocks[k];
        const QPoint o = at[k];
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::text);
        p.drawPath(text_path(label, b.e->path, o.x(), o.y() + 12));
        p.setRenderHint(QPainter::Antialiasing, false);
        int px = o.x();
        const int y1 = o.y() + label_height;
        const int y3 = y1 + row_size(b.pics, 1).height() + 8;
        for (const QImage& pic : b.pics) {
            p.drawImage(QPoint(px, y1), pic);
            px += pic.width() + 6;
        }
        px = o.x();
        for (const QImage& pic : b.pics) {
            p.drawImage(QRect(px, y3, pic.width() * 3, pic.height() * 3), pic);
            px += pic.width() * 3 + 6;
        }
    }
    return out;
}

}  // namespace art
