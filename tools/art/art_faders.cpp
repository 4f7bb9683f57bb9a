// The fader strips (121 cells, frame 0 at the minimum) and the dial strip
// (61 cells) with the dial's scale.
//
// A fader's knob is drawn where Qt's slider puts the handle for that fader's
// style sheet: handle position = QStyle::sliderPositionFromValue over the
// track length less the handle length. So a press on the drawn knob takes
// the handle. Pixels outside a cell's content rectangle stay transparent.
#include "art.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

namespace art {

namespace {

constexpr int fader_cells = 121;

QColor grey(int v) {
    return QColor(v, v, v);
}

int knob_position(int i, int span) {
    return QStyle::sliderPositionFromValue(0, fader_cells - 1, i, span);
}

// A flat knob, the brightest part of the fader: lighter top line, darker
// bottom line, softened corners and a dark grip line in the middle. Every
// column of it holds pixels brighter than anything else in the strip.
void knob(QImage& img, const QRect& r, bool dim) {
    const int f = dim ? 74 : 118;
    fill(img, QRect(r.left() + 1, r.top(), r.width() - 2, r.height()), grey(f));
    fill(img, QRect(r.left(), r.top() + 1, 1, r.height() - 2), grey(f - 10));
    fill(img, QRect(r.right(), r.top() + 1, 1, r.height() - 2), grey(f - 18));
    fill(img, QRect(r.left() + 1, r.top(), r.width() - 2, 1), grey(f + 16));
    fill(img, QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), grey(f - 24));
    const int mid = r.left() + r.width() / 2;
    fill(img, QRect(mid, r.top() + 4, 1, r.height() - 8), grey(f - 44));
}

// A recessed groove: dark top line, darker body, light bottom line.
void groove(QImage& img, int x0, int x1, int y0, int y1) {
    fill(img, QRect(x0 + 1, y0, x1 - x0 - 1, 1), grey(22));
    fill(img, QRect(x0, y0 + 1, x1 - x0 + 1, y1 - y0 - 1), grey(30));
    fill(img, QRect(x0 + 1, y1, x1 - x0 - 1, 1), grey(56));
}

QImage normal_cell(int knob_x, bool centre_mark) {
    QImage cell = blank(230, 22);
    groove(cell, 3, 226, 8, 13);
    if (centre_mark) {
        fill(cell, QRect(115, 1, 1, 5), grey(80));
        fill(cell, QRect(115, 16, 1, 5), grey(80));
    }
    knob(cell, QRect(knob_x, 2, 35, 18), false);
    return cell;
}

QImage medium_cell(int knob_x) {
    QImage cell = blank(185, 22);
    // The slot x 12..170, y 7..10 stays transparent: the cone editor paints
    // its colour strips there before the sprite.
    fill(cell, QRect(12, 6, 159, 1), grey(22));
    fill(cell, QRect(12, 11, 159, 1), grey(58));
    fill(cell, QRect(11, 7, 1, 4), grey(26));
    fill(cell, QRect(171, 7, 1, 4), grey(50));
    knob(cell, QRect(knob_x, 2, 28, 18), false);
    return cell;
}

QImage small_cell(int knob_x, bool disabled) {
    QImage cell = blank(81, 12);
    fill(cell, QRect(2, 5, 77, 1), grey(disabled ? 30 : 24));
    fill(cell, QRect(1, 6, 79, 1), grey(disabled ? 44 : 54));
    knob(cell, QRect(knob_x, 1, 15, 10), disabled);
    return cell;
}

QImage transposed(const QImage& img) {
    QImage t = blank(img.height(), img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) t.setPixel(y, x, img.pixel(x, y));
    return t;
}

void blit(QImage& strip, const QImage& cell, const QRect& at) {
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at.topLeft(), cell);
}

template <typename F>
void add_fader(sheet& s, const QString& path, QSize size, const cells& c, F cell_of) {
    QImage strip = blank(size.width(), size.height());
    for (int i = 0; i < c.count; ++i) blit(strip, cell_of(i), c.cell(i));
    s.add_strip(path, strip, c);
}

QPointF polar(QPointF centre, double radius, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

}  // namespace

void draw_faders(sheet& s) {
    const cells normal{fader_cells, 40, QRect(10, 9, 230, 22), false};
    for (bool mark : {true, false}) {
        const QString name = QString("gui/fader/fader_normal_%1center_mark").arg(mark ? "" : "no_");
        add_fader(s, name + ".png", QSize(250, 4840), normal,
                  [&](int i) { return normal_cell(knob_position(i, 195), mark); });
        // Vertical: frame 0 at the bottom, so the knob of cell i sits where
        // the horizontal knob of cell 120 - i sits, across.
        const cells vertical{fader_cells, 40, QRect(9, 10, 22, 230), true};
        add_fader(s, name + "_vertical.png", QSize(4840, 250), vertical,
                  [&](int i) { return transposed(normal_cell(knob_position(fader_cells - 1 - i, 195), mark)); });
    }
    add_fader(s, "gui/fader/fader_medium_no_center_mark.png", QSize(200, 4840),
              cells{fader_cells, 40, QRect(8, 9, 185, 22), false},
              [](int i) { return medium_cell(knob_position(i, 157)); });
    for (bool disabled : {false, true}) {
        add_fader(s, disabled ? "gui/fader/fader_small_disabled.png" : "gui/fader/fader_small.png", QSize(85, 3872),
                  cells{fader_cells, 32, QRect(2, 10, 81, 12), false},
                  [&](int i) { return small_cell(knob_position(i, 66), disabled); });
    }
}

void draw_dial(sheet& s) {
    // 61 cells; the pointer turns from 240 degrees (counter-clockwise from 3
    // o'clock) by 5 degrees per cell to -60, QDial's own sweep. The knob's
    // centre (18.5, 24.5) of the cell becomes the dial widget's centre once
    // the widget draws the cell at +20, +6.
    const cells dial{61, 69, QRect(18, 17, 33, 40), false};
    const QPointF centre(18.5, 24.5);
    QImage strip = blank(69, 4209);
    for (int i = 0; i < dial.count; ++i) {
        QImage cell = blank(33, 40);
        QPainter p(&cell);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(grey(24));
        p.drawEllipse(centre, 13, 13);
        p.setBrush(grey(66));
        p.drawEllipse(centre, 12, 12);
        p.setBrush(grey(58));
        p.drawEllipse(centre, 10, 10);
        QPen pointer(palette::text, 2.0);
        pointer.setCapStyle(Qt::RoundCap);
        p.setPen(pointer);
        const double angle = 240.0 - 5.0 * i;
        p.drawLine(polar(centre, 4.0, angle), polar(centre, 10.0, angle));
        p.end();
        blit(strip, cell, dial.cell(i));
    }
    s.add_strip("gui/poti/gui.png", strip, dial);

    // The scale behind the dial: ticks every 30 degrees on an arc round the
    // widget's centre, a dark mark at the low end and a light one at the high
    // end (the dial sets the view's background from black to white).
    QImage scale = blank(77, 61);
    {
        const QPointF c(38.5, 30.5);
        QPainter p(&scale);
        p.setRenderHint(QPainter::Antialiasing);
        QPen tick(QColor(112, 112, 112), 1.25);
        tick.setCapStyle(Qt::FlatCap);
        p.setPen(tick);
        for (int k = 0; k <= 10; ++k) {
            const double a = 240.0 - 30.0 * k;
            const double inner = (k == 0 || k == 10 || k == 5) ? 16.0 : 17.0;
            p.drawLine(polar(c, inner, a), polar(c, 20.0, a));
        }
        p.setPen(QPen(palette::border, 1.0));
        p.setBrush(grey(12));
        p.drawEllipse(polar(c, 24.0, 240.0), 2.5, 2.5);
        p.setBrush(grey(225));
        p.drawEllipse(polar(c, 24.0, -60.0), 2.5, 2.5);
    }
    s.add("gui/poti/background.png", scale);
}

}  // namespace art
