// The overview sheet: every image on the window colour, at 1x and at 3x
// (pixels enlarged, not smoothed); a strip shows its cells 0, 30, 60, 90 and
// 120 (those it has); a 9-slice image also shows a 64 x 22 button made of it.
// A few composites come first, put together as the widgets put them: the
// icons on dark buttons in their normal and hover colours, the dial on its
// scale, and the logos on their headers.
#include "art.h"

#include "kv/hcl.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace art {

namespace {

// margin surrounds the whole sheet, and gap separates blocks both across and down. Rows wrap at
// sheet_width. label_height is the space reserved above each block's pictures for its 12 px label.
constexpr int margin = 16;
constexpr int gap = 24;
constexpr int sheet_width = 2200;
constexpr int label_height = 18;

// The pictures one entry shows, side by side.
std::vector<QImage> pictures(const entry& e) {
    std::vector<QImage> out;
    // A positive count marks a strip. The 61-cell dial shows cells 0, 30 and 60; the 121-cell
    // faders show all five.
    if (e.strip.count > 0) {
        for (int i : {0, 30, 60, 90, 120})
            if (i < e.strip.count) out.push_back(e.image.copy(e.strip.cell(i)));
    } else {
        out.push_back(e.image);
    }
    return out;
}

QImage nine_slice(const QImage& src, int slice, int w, int h) {
    // Cuts src slice px in from each edge into 3 x 3 pieces and draws each piece into the matching
    // piece of a w x h image. Corners keep their size, edges stretch along one axis and the centre
    // along both. With slice 4 and w 64, the columns are 0-4, 4-60 and 60-64. The source, w and h
    // must each be at least 2 * slice.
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
    QString label;
    std::vector<QImage> pics;
    // Filled in later by measure: the block's whole footprint, with its label, the 1x row and the
    // 3x row.
    QSize size;
};

const entry* find(const sheet& s, const QString& path) {
    // A linear search that returns the first entry with that path, or nullptr. Every caller checks
    // for null before use.
    for (const entry& e : s.entries())
        if (e.path == path) return &e;
    return nullptr;
}

// The button's recolouring: a mask takes the colour with its own alpha; a
// multicolour icon is lifted by (colour - key), clamped.
QImage recoloured(const entry& e, const QColor& colour) {
    // Converted to non-premultiplied ARGB32 so pixel and setPixel handle straight colour values
    // beside alpha. A multicolour pixel exactly at the key becomes exactly the target colour;
    // every other pixel moves by the same offset, clamped to 0..255. Alpha is always kept.
    QImage img = e.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (e.kind == entry::icon::mask) {
                img.setPixel(x, y, qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(p)));
            } else {
                const auto lift = [](int c, int to, int key) { return std::clamp(c + to - key, 0, 255); };
                img.setPixel(x, y,
                             qRgba(lift(qRed(p), colour.red(), palette::icon_key.red()),
                                   lift(qGreen(p), colour.green(), palette::icon_key.green()),
                                   lift(qBlue(p), colour.blue(), palette::icon_key.blue()), qAlpha(p)));
            }
        }
    }
    return img;
}

std::vector<block> composites(const sheet& s) {
    std::vector<block> out;
    const entry* face = find(s, "gui/button/dark_normal.png");
    std::vector<const entry*> icons;
    for (const entry& e : s.entries())
        if (e.kind != entry::icon::none) icons.push_back(&e);
    if (face && !icons.empty()) {
        // Pairs of rows: normal colour, then hover colour; 16 icons a row.
        const int cell_w = 50, cell_h = 30, per_row = 16;
        // Rounded-up division: 40 icons give 3 groups, so 6 rows of 30 px.
        const int groups = (int(icons.size()) + per_row - 1) / per_row;
        QImage buttons(per_row * cell_w, 2 * cell_h * groups, QImage::Format_ARGB32_Premultiplied);
        buttons.fill(palette::window);
        QPainter p(&buttons);
        for (size_t k = 0; k < icons.size(); ++k) {
            const entry& e = *icons[k];
            // A button is at least 23 x 22, or else the icon plus 8 and 7 px of padding: a 19 px
            // icon gets 27 x 26.
            const int bw = std::max(23, e.image.width() + 8), bh = std::max(22, e.image.height() + 7);
            const int column = int(k) % per_row, group = int(k) / per_row;
            for (int row = 0; row < 2; ++row) {
                const QPoint at(column * cell_w + (cell_w - bw) / 2, (2 * group + row) * cell_h + (cell_h - bh) / 2);
                p.drawImage(at, nine_slice(face->image, face->slice, bw, bh));
                // In row 0, masks take the key colour and multicolour icons are shown unchanged.
                // In row 1, both kinds are lifted to the 240 grey used for hover.
                const QImage icon = e.kind == entry::icon::mask || row == 1
                                        ? recoloured(e, row == 0 ? palette::icon_key : QColor(240, 240, 240))
                                        : e.image;
                p.drawImage(at + QPoint((bw - icon.width()) / 2, (bh - icon.height()) / 2), icon);
            }
        }
        p.end();
        out.push_back({"icons on dark buttons: normal, hover", {buttons}, {}});
    }
    const entry* dial = find(s, "gui/poti/gui.png");
    const entry* scale = find(s, "gui/poti/background.png");
    if (dial && scale) {
        block b{"dial on its scale: cells 0, 15, 30, 45, 60", {}, {}};
        for (int i : {0, 15, 30, 45, 60}) {
            // Each cell gets a fresh copy of the scale. The dial cell goes at (20, 6), so the knob
            // centre (18.5, 24.5) lands on (38.5, 30.5), the scale's centre.
            QImage w = scale->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&w);
            p.drawImage(QPoint(20, 6), dial->image.copy(dial->strip.cell(i)));
            p.end();
            b.pics.push_back(w);
        }
        out.push_back(std::move(b));
    }
    const entry* medium = find(s, "gui/fader/fader_medium_no_center_mark.png");
    if (medium) {
        // The cone editor paints a hue strip into the open slot first.
        block b{"medium fader over the editor's hue strip: cells 0, 60, 120", {}, {}};
        for (int i : {0, 60, 120}) {
            QImage w(185, 22, QImage::Format_ARGB32_Premultiplied);
            w.fill(palette::window);
            QPainter p(&w);
            QLinearGradient hue(12, 0, 171, 0);
            // The stops run k * 10000 for k 0..36, so the first argument spans 0 to 360000 while
            // the other two stay fixed.
            for (int k = 0; k <= 36; ++k) {
                int r = 0, g = 0, bl = 0;
                kv::hcl_to_rgb_8(k * 10000, 100000, 50000, r, g, bl);
                hue.setColorAt(k / 36.0, QColor(r, g, bl));
            }
            // The gradient fills exactly the cell's transparent slot, x 12..170 and y 7..10. The
            // cell, drawn next with source-over, leaves that slot showing the gradient.
            p.fillRect(QRect(12, 7, 159, 4), hue);
            p.drawImage(QPoint(0, 0), medium->image.copy(medium->strip.cell(i)));
            p.end();
            b.pics.push_back(w);
        }
        out.push_back(std::move(b));
    }
    const entry* head = find(s, "images/head_small_dark_without_shadow.png");
    const entry* long_logo = find(s, "images/logo_hv_long.png");
    const entry* about = find(s, "images/Head.png");
    const entry* logo = find(s, "images/logo_hv.png");
    if (head && long_logo && about && logo) {
        QImage strip(560, 38, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&strip);
        // The header image is tiled across the full 560 px width.
        for (int x = 0; x < strip.width(); x += head->image.width()) p.drawImage(QPoint(x, 0), head->image);
        p.drawImage(QPoint(126, 5), long_logo->image);
        // Header buttons as the header bar has them: settings at the left,
        // about and help at the right.
        const entry* face = find(s, "gui/button/header_normal.png");
        const struct {
            const char* icon;
            int x;
        } header_buttons[] = {
            {"images/icon_settings.png", 6}, {"images/icon_about.png", 494}, {"images/icon_help.png", 525}};
        for (const auto& hb : header_buttons) {
            const entry* icon = find(s, hb.icon);
            // A missing face or icon drops only that button, not the whole composite.
            if (!face || !icon) continue;
            p.drawImage(QPoint(hb.x, 6), nine_slice(face->image, face->slice, 27, 26));
            const QImage img = recoloured(*icon, palette::icon_key);
            p.drawImage(QPoint(hb.x + (27 - img.width()) / 2, 6 + (26 - img.height()) / 2), img);
        }
        p.end();
        QImage box(480, 97, QImage::Format_ARGB32_Premultiplied);
        QPainter q(&box);
        q.drawImage(QPoint(0, 0), about->image);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        // Smooth scaling fits the logo to 174 x 87, centred at x (480 - 174) / 2 = 153.
        q.drawImage(QRect((480 - 174) / 2, 0, 174, 87), logo->image);
        q.end();
        out.push_back({"header strip with its logo; about header with the logo at 174 x 87", {strip, box}, {}});
    }
    return out;
}

QSize row_size(const std::vector<QImage>& pics, int zoom) {
    // Each picture adds its zoomed width plus 6 px of spacing, the last one included. The height
    // is that of the tallest picture.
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
        block b{e.path, pictures(e), {}};
        // Entries with a slice also get a 64 x 22 button built from it, appended after their own
        // pictures.
        if (e.slice > 0) b.pics.push_back(nine_slice(e.image, e.slice, 64, 22));
        blocks.push_back(std::move(b));
    }
    // Small pictures first, so the sheet reads from icons to the cone; the
    // composites before everything.
    const auto measure = [](block& b) {
        const QSize one = row_size(b.pics, 1);
        const QSize three = row_size(b.pics, 3);
        // The width is the widest of the 1x row, the 3x row and 200. The height is the label, the
        // 1x row, 8 px and the 3x row.
        b.size = QSize(std::max({one.width(), three.width(), 200}), label_height + one.height() + 8 + three.height());
    };
    for (block& b : blocks) measure(b);
    // The sort is stable, so blocks of equal height keep the sheet's entry order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const block& a, const block& b) { return a.size.height() < b.size.height(); });
    // The composites are measured separately and inserted after the sort, so they always come
    // first.
    std::vector<block> first = composites(s);
    for (block& b : first) measure(b);
    blocks.insert(blocks.begin(), first.begin(), first.end());

    // Lay out in rows.
    std::vector<QPoint> at;
    int x = margin, y = margin, row_h = 0;
    for (const block& b : blocks) {
        // A row wraps only if it already holds a block (x > margin). A block wider than the sheet
        // therefore still gets placed, and it widens the image in the loop below.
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
    int width = sheet_width;
    for (size_t k = 0; k < blocks.size(); ++k) width = std::max(width, at[k].x() + blocks[k].size.width() + margin);

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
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
        p.drawPath(text_path(label, b.label, o.x(), o.y() + 12));
        // The 3x copies are scaled by drawImage. This painter never sets SmoothPixmapTransform, so
        // pixels are repeated rather than smoothed.
        p.setRenderHint(QPainter::Antialiasing, false);
        int px = o.x();
        const int y1 = o.y() + label_height;
        // The 3x row starts 8 px below the tallest picture of the 1x row.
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
