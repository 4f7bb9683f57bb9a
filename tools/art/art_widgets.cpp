// Button and panel slices, check boxes, radio buttons, the small indicator
// arrows, the view's checkerboard and the header strips.
#include "art.h"

#include <QPainter>

#include <cmath>

namespace art {

namespace {

QColor grey(int v, int alpha = 255) {
    return QColor(v, v, v, alpha);
}

// A 9 x 9 face for a 9-slice button: a 1-px rim with softened corners, the
// face, and a 1-px top line (lighter when raised, darker when sunken). The
// middle row and column are what the border image stretches.
QImage button_face(const QColor& rim, const QColor& face, const QColor& top, const QColor& bottom) {
    // Blank gives the 9 x 9 canvas; everything below paints single pixels or rectangles onto it,
    // and later fills overwrite earlier ones.
    QImage img = blank(9, 9);
    // The four rim edges stop one pixel short of each end, so the corner pixels can be set on
    // their own afterwards.
    fill(img, QRect(1, 0, 7, 1), rim);
    fill(img, QRect(1, 8, 7, 1), rim);
    fill(img, QRect(0, 1, 1, 7), rim);
    fill(img, QRect(8, 1, 1, 7), rim);
    QColor corner = rim;
    // Corners get half the rim's alpha, by integer division: an opaque rim of 255 gives 127.
    corner.setAlpha(rim.alpha() / 2);
    for (int x : {0, 8})
        for (int y : {0, 8}) fill_pixel(img, x, y, corner);
    // The face covers the whole interior. The top and bottom lines then overwrite its first and
    // last rows, so they must come after it.
    fill(img, QRect(1, 1, 7, 7), face);
    fill(img, QRect(1, 1, 7, 1), top);
    fill(img, QRect(1, 7, 7, 1), bottom);
    return img;
}

// Panel frame: one line one pixel in from the edge, the corner pixel
// softened; the centre stays transparent. Without a top the side lines run
// up to the edge.
QImage panel_border(bool top) {
    const QColor line = grey(66);
    QImage img = blank(9, 9);
    // With a top, the side lines run 5 rows from y 2 to y 6. Without one, they run 7 rows from y 0
    // to y 6. Either way they end just above the bottom line at y 7.
    fill(img, QRect(1, top ? 2 : 0, 1, top ? 5 : 7), line);
    fill(img, QRect(7, top ? 2 : 0, 1, top ? 5 : 7), line);
    fill(img, QRect(2, 7, 5, 1), line);
    QColor soft = line;
    // The soft corner pixels sit diagonally between a side line and the bottom or top line, at
    // about half the line's opacity.
    soft.setAlpha(128);
    fill_pixel(img, 1, 7, soft);
    fill_pixel(img, 7, 7, soft);
    // Only the framed variant draws the top line and its two soft corners; the topless one leaves
    // row 1 empty.
    if (top) {
        fill(img, QRect(2, 1, 5, 1), line);
        fill_pixel(img, 1, 1, soft);
        fill_pixel(img, 7, 1, soft);
    }
    return img;
}

QImage check_box(bool checked, bool enabled) {
    const QColor frame = enabled ? palette::border : grey(75);
    const QColor mark = enabled ? palette::text : grey(100);
    QImage img = blank(16, 16);
    // The field overwrites all but the outer pixel of the 12 x 12 frame square, which leaves a
    // 1-px frame around a 10 x 10 field.
    fill(img, QRect(2, 2, 12, 12), frame);
    fill(img, QRect(3, 3, 10, 10), palette::field);
    if (checked) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(mark, 1.75);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        // The tick's three points lie inside the field, which spans 3 to 12 on both axes.
        p.drawPolyline(QPolygonF({QPointF(5.0, 8.25), QPointF(7.25, 10.5), QPointF(11.0, 5.5)}));
    }
    return img;
}

QImage radio(bool checked, bool enabled) {
    const QColor frame = enabled ? palette::border : grey(75);
    const QColor mark = enabled ? palette::text : grey(100);
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    // The field circle of radius 5 is painted over the frame circle of radius 6, so the frame
    // shows as a 1-px ring. Swapping the order would hide it.
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.setBrush(palette::field);
    p.drawEllipse(QPointF(8, 8), 5, 5);
    if (checked) {
        p.setBrush(mark);
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    }
    return img;
}

// The image is square, size by size, and the caller's points alone place the stroke. The 14-px
// arrows span x 3.5 to 10.5 around the centre at 7.
QImage chevron(int size, const QPolygonF& line, const QColor& c) {
    QImage img = blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, stroke_width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(line);
    return img;
}

QImage triangle(const QPolygonF& corners) {
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::indicator);
    p.drawPolygon(corners);
    return img;
}

// The header's quiet gradient, the same in every column so it tiles across.
QImage header_strip(int width, int height) {
    QImage img = blank(width, height);
    const int top = 40;
    const int bottom = 33;
    // Every row but the last blends from 40 down to 33. For height 38, row 18 gives 40 - 7 * 18 /
    // 36 = 36.5, which lround makes 37. The last row is a dark line.
    for (int y = 0; y < height - 1; ++y) {
        const int v = int(std::lround(top + double(bottom - top) * y / (height - 2)));
        fill(img, QRect(0, y, width, 1), grey(v));
    }
    fill(img, QRect(0, height - 1, width, 1), grey(24));
    return img;
}

}  // namespace

void draw_widgets(sheet& s) {
    // Only the nine-part images pass 3 as a third argument to add; the widgets and strips further
    // down leave it out.
    s.add("gui/button/dark_normal.png", button_face(grey(26), grey(60), grey(70), grey(55)), 3);
    s.add("gui/button/dark_pressed.png", button_face(grey(26), grey(41), grey(35), grey(43)), 3);
    {
        // The normal blank button is fully transparent. The pressed one adds white at alpha 16
        // inside a 1-px transparent margin.
        QImage none = blank(9, 9);
        s.add("gui/button/blank_normal.png", none, 3);
        QImage faint = blank(9, 9);
        fill(faint, QRect(1, 1, 7, 7), QColor(255, 255, 255, 16));
        s.add("gui/button/blank_pressed.png", faint, 3);
    }
    s.add("gui/button/header_normal.png", button_face(grey(24), grey(50), grey(57), grey(46)), 3);
    s.add("gui/button/header_pressed.png", button_face(grey(24), grey(33), grey(29), grey(35)), 3);
    s.add("gui/panel/border.png", panel_border(true), 3);
    s.add("gui/panel/border_topless.png", panel_border(false), 3);

    s.add("gui/checkbox/unchecked.png", check_box(false, true));
    s.add("gui/checkbox/checked.png", check_box(true, true));
    s.add("gui/checkbox/disabled_unchecked.png", check_box(false, false));
    s.add("gui/checkbox/disabled_checked.png", check_box(true, false));
    s.add("gui/radio/unchecked.png", radio(false, true));
    s.add("gui/radio/checked.png", radio(true, true));
    s.add("gui/radio/disabled_unchecked.png", radio(false, false));
    s.add("gui/radio/disabled_checked.png", radio(true, false));

    // The down and up chevrons are mirror images about y 7.
    s.add("gui/checkbox/icon_arrow_down_2.png",
          chevron(14, QPolygonF({QPointF(3.5, 5.25), QPointF(7, 8.75), QPointF(10.5, 5.25)}), palette::indicator));
    s.add("gui/checkbox/icon_arrow_up_2.png",
          chevron(14, QPolygonF({QPointF(3.5, 8.75), QPointF(7, 5.25), QPointF(10.5, 8.75)}), palette::indicator));
    // The closed fold points right, and the open one points down.
    s.add("gui/fold_closed.png", triangle(QPolygonF({QPointF(6, 4), QPointF(11, 8), QPointF(6, 12)})));
    s.add("gui/fold_open.png", triangle(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)})));
    // The combo box arrow is the down chevron's shape moved 5 px right and down, in a 24-px image
    // and in the text colour.
    s.add("gui/combobox/arrow.png",
          chevron(24, QPolygonF({QPointF(8.5, 10.25), QPointF(12, 13.75), QPointF(15.5, 10.25)}), palette::text));

    {
        QImage checker = blank(16, 16);
        fill(checker, QRect(0, 0, 16, 16), grey(64));
        // The two lighter 8 x 8 squares on the 64 base form a 2 x 2 checker that repeats
        // seamlessly when tiled.
        fill(checker, QRect(8, 0, 8, 8), grey(84));
        fill(checker, QRect(0, 8, 8, 8), grey(84));
        s.add("gui/graphics_view/background.png", checker);
    }

    // Both header strips come from the same gradient at different sizes. Their columns are
    // identical, so either can be stretched or tiled sideways.
    s.add("images/head_small_dark_without_shadow.png", header_strip(64, 38));
    s.add("images/Head.png", header_strip(480, 97));
}

}  // namespace art
