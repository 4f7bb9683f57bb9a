// Button icons and the pipette cursor.
//
// "mask" icons are opaque white shapes: the button keeps only their alpha and
// paints them in its own colours. "multicolour" icons keep their colours;
// their main strokes are exactly the buttons' normal icon colour, which the
// button takes as its key and lifts to the hover colour (about +105 per
// channel), so an accent must still read when lifted.
#include "art.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace art {

namespace {

using draw_fn = std::function<void(QPainter&, const QColor&)>;

// Round caps and joins keep line ends and corners of the thin strokes soft once antialiased. The
// width defaults to stroke_width; shapes that want another weight pass their own.
QPen stroke(const QColor& c, double width = stroke_width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Paints into a blank w x h image with antialiasing, an outline pen of colour c and no brush. A
// draw function that only strokes gets outlines in c; one that fills must set its own brush, and
// usually Qt::NoPen, using the c it is handed.
QImage draw_icon(int w, int h, const QColor& c, const draw_fn& draw) {
    QImage img = blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    draw(p, c);
    return img;
}

// Mask icons are always square and drawn in opaque white, since the button keeps only their alpha.
QImage mask(int size, const draw_fn& draw) {
    return draw_icon(size, size, Qt::white, draw);
}

// Shapes are stroked in palette::icon_key, and the result then goes to harden with that same key
// colour.
QImage multicolour(int w, int h, const draw_fn& draw) {
    QImage img = draw_icon(w, h, palette::icon_key, draw);
    harden(img, palette::icon_key);
    return img;
}

// Accents of the multicolour icons: muted, so that lifted by the hover
// offset they still read as their hue.
const QColor accent_red(176, 72, 68);
// With the hover lift of about +105 per channel, green's 150 reaches exactly 255, while the 72 to
// 84 channels end near 177 to 189.
const QColor accent_green(82, 150, 84);
const QColor accent_blue(84, 108, 184);
const QColor accent_magenta(176, 72, 176);

// ---- shapes shared by several icons (15 x 15 unless said) ----

void eye(QPainter& p, const QColor& c) {
    // Two quadratic curves with control points above and below the box, at y -0.5 and 15.5, join
    // the corners (1.25, 7.5) and (13.75, 7.5) into an almond lid. The pupil is filled afterwards,
    // which leaves the painter on NoPen, so a caller that strokes after eye must set a pen again.
    QPainterPath lid;
    lid.moveTo(1.25, 7.5);
    lid.quadTo(7.5, -0.5, 13.75, 7.5);
    lid.quadTo(7.5, 15.5, 1.25, 7.5);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(7.5, 7.5), 2.25, 2.25);
}

// Diagonals from lower left to upper right, 3.5 px apart: d runs -12, -8.5, ..., 12.5, which is 8
// lines. The pen colour cycles through colours, so three colours give red, green, blue, red and so
// on. colours must not be empty, because k is taken modulo its size. save and restore keep the
// clip and pen from reaching the caller.
void hatch_lines(QPainter& p, const QRectF& clip, const std::vector<QColor>& colours, double width) {
    p.save();
    p.setClipRect(clip);
    int k = 0;
    for (double d = -12; d <= 14; d += 3.5, ++k) {
        p.setPen(stroke(colours[size_t(k) % colours.size()], width));
        p.drawLine(QPointF(d, 15), QPointF(d + 15, 0));
    }
    p.restore();
}

// The two nested rectangles use QPainterPath's default odd-even fill, so they form a 2 px ring
// covering columns and rows 2-3 and 11-12. Antialiasing is off so the ring lands on whole pixels,
// and the hatch fills only the 7 x 7 hole inside it.
void hatched_square(QPainter& p, const QColor& frame, const std::vector<QColor>& hatch) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    // The frame: straight lines on the pixel grid, 1.5 px wide shown as 2.
    QPainterPath f;
    f.addRect(2, 2, 11, 11);
    f.addRect(4, 4, 7, 7);
    p.drawPath(f);
    p.restore();
    hatch_lines(p, QRectF(4, 4, 7, 7), hatch, 1.25);
}

// A circle with its radius drawn as an arrow from the centre to the rim.
void radius_circle(QPainter& p, const QColor& c) {
    const QPointF o(7.5, 7.5);
    p.drawEllipse(o, 5.75, 5.75);
    const double a = 30.0 * M_PI / 180.0;
    // The y offset is negated because screen y grows downward, so 30 degrees points up and to the
    // right. The shaft stops at radius 3, short of the head.
    p.drawLine(o, o + QPointF(3.0 * std::cos(a), -3.0 * std::sin(a)));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(o, 1.5, 1.5);
    // The head is built pointing along +x with its tip 0.75 ahead of its origin. It is then moved
    // to radius 5 and rotated -30 degrees, so the tip lands at 5.75, on the circle's rim.
    const QPointF tip = o + QPointF(5.0 * std::cos(a), -5.0 * std::sin(a));
    QTransform t;
    t.translate(tip.x(), tip.y());
    t.rotate(-30.0);
    p.drawPolygon(t.map(QPolygonF({QPointF(0.75, 0), QPointF(-2.75, -2.25), QPointF(-2.75, 2.25)})));
}

// "All": three small circles, each with its centre and radius.
void radius_circles(QPainter& p, const QColor& c) {
    const QPointF centres[] = {QPointF(4.5, 10.5), QPointF(10.5, 10.5), QPointF(7.5, 4.5)};
    p.setPen(stroke(c, 1.25));
    for (const QPointF& o : centres) {
        p.drawEllipse(o, 3.25, 3.25);
        p.drawLine(o, o + QPointF(2.25, 0));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF& o : centres) p.drawEllipse(o, 1.0, 1.0);
}

void influence_ring(QPainter& p) {
    // Uses whatever pen the caller has set. The radius of 5.75 matches radius_circle's outline.
    p.drawEllipse(QPointF(7.5, 7.5), 5.75, 5.75);
}

void trash(QPainter& p, const QColor& c) {
    // Whole-pixel rectangles filled in c with antialiasing off. save and restore hand the caller
    // back its pen, brush and antialiasing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRect(2, 3, 11, 2));  // lid
    p.drawRect(QRect(6, 1, 3, 2));   // handle
    p.drawRect(QRect(3, 6, 2, 8));   // sides
    p.drawRect(QRect(10, 6, 2, 8));
    p.drawRect(QRect(5, 12, 5, 2));  // bottom
    p.drawRect(QRect(7, 7, 1, 4));   // rib
    p.restore();
}

void pipette(QPainter& p, const QColor& c, const QPointF& tip, double length) {
    // Along the diagonal from the tip (lower left) to the bulb (upper right).
    p.save();
    // tip is the point of the pipette; length is its full extent along the diagonal. The stem
    // takes the first 60 %, a collar straddles that mark, and the bulb runs from 0.6 * length +
    // 1.5 to length. With length 15 the stem ends at 9 and the bulb spans 10.5 to 15. The -45
    // rotation turns +x toward the upper right.
    p.translate(tip);
    p.rotate(-45.0);
    p.setPen(stroke(c));
    p.drawLine(QPointF(0.5, 0), QPointF(length * 0.6, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(length * 0.6 - 0.5, -2.75, 1.75, 5.5), 0.6, 0.6);                // collar
    p.drawRoundedRect(QRectF(length * 0.6 + 1.5, -1.75, length * 0.4 - 1.5, 3.5), 1.5, 1.5);  // bulb
    p.restore();
}

QPainterPath curved_arrow(bool back) {
    // A hook from the lower right, up and round to the left; the head points
    // left. Mirrored for redo.
    QPainterPath path;
    path.moveTo(12.25, 12.0);
    path.cubicTo(12.25, 6.0, 10.0, 4.75, 4.5, 4.75);
    // The mirror x -> 15 - x flips the path across the icon's vertical centre line, so the start
    // (12.25, 12) becomes (2.75, 12).
    if (!back) path = QTransform(-1, 0, 0, 1, 15, 0).map(path);
    return path;
}

QPolygonF arrow_head(bool back) {
    // The head's base, at x 5.5, lies past the curve's end at x 4.5, so the filled triangle covers
    // the stroke's round cap. The same mirror keeps the head and the curve aligned for redo.
    QPolygonF head({QPointF(1.5, 4.75), QPointF(5.5, 1.5), QPointF(5.5, 8.0)});
    if (!back) head = QTransform(-1, 0, 0, 1, 15, 0).map(head);
    return head;
}

QPainterPath gear(double cx, double cy) {
    // Eight teeth between radii 5.5 and 7.5, a hole of radius 2.5.
    QPainterPath outer;
    const int teeth = 8;
    for (int k = 0; k < teeth * 4; ++k) {
        // The outline has 32 points spaced 11.25 degrees apart and starts half a step (5.625
        // degrees) round. In each group of four, points 0 and 1 sit on the outer radius and points
        // 2 and 3 on the inner radius, so each tooth has a flat top and a flat valley. y is
        // negated as in polar.
        const double a = (k * 360.0 / (teeth * 4) + 360.0 / (teeth * 8)) * M_PI / 180.0;
        const double r = (k % 4 == 0 || k % 4 == 1) ? 7.5 : 5.5;
        const QPointF pt(cx + r * std::cos(a), cy - r * std::sin(a));
        if (k == 0)
            outer.moveTo(pt);
        else
            outer.lineTo(pt);
    }
    outer.closeSubpath();
    outer.addEllipse(QPointF(cx, cy), 2.5, 2.5);
    // With odd-even fill the added circle cuts a hole instead of filling a second disc.
    outer.setFillRule(Qt::OddEvenFill);
    return outer;
}

QImage glyph_in_circle(const QRawFont& bold, const QString& glyph) {
    return mask(17, [&](QPainter& p, const QColor& c) {
        p.drawEllipse(QPointF(8.5, 8.5), 7.5, 7.5);
        // Works on a copy of the font, so the caller's pixel size is left unchanged. The glyph is
        // centred horizontally on 8.5 using its measured width, with its baseline at 12.5.
        QRawFont f = bold;
        f.setPixelSize(11);
        const double w = text_width(f, glyph);
        const QPainterPath g = text_path(f, glyph, 8.5 - w / 2.0, 12.5);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(g);
    });
}

QPainterPath falloff_profile(int kind) {
    QPainterPath path;
    // Each kind is a closed silhouette in an 11 x 11 box. It starts at the bottom left (0.5,
    // 10.5), rises to the top at x 0.5, follows that kind's curve down to (10.5, 10.5), and
    // closeSubpath returns along the bottom, so the filled area lies under the curve. Kind 1, like
    // any kind other than 0 and 2, takes the default branch.
    path.moveTo(0.5, 10.5);
    path.lineTo(0.5, 1.5);
    switch (kind) {
        case 0:  // linear ramp
            path.lineTo(10.5, 10.5);
            break;
        case 2:  // steep: falls at once, then runs out low
            path.cubicTo(2.0, 8.5, 4.0, 10.5, 10.5, 10.5);
            break;
        default:  // strong: a plateau, then the drop
            path.lineTo(5.5, 1.5);
            path.cubicTo(8.5, 1.5, 8.5, 10.5, 10.5, 10.5);
            break;
    }
    path.closeSubpath();
    return path;
}

QImage falloff(int kind) {
    return mask(11, [&](QPainter& p, const QColor& c) {
        // The shape is filled with no pen, so its edge is the curve itself, not widened by a
        // stroke.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(falloff_profile(kind));
    });
}

QImage colour_circles(int count) {
    // Overlapping circles, dark to light, their outlines the key colour.
    const int width = count == 2 ? 25 : 38;
    const std::vector<QColor> fills =
        count == 2 ? std::vector<QColor>{QColor(58, 58, 58), QColor(190, 194, 192)}
                   : std::vector<QColor>{QColor(58, 58, 58), palette::icon_key, QColor(190, 194, 192)};
    const double step = count == 2 ? 10.0 : 11.5;
    return multicolour(width, 15, [&](QPainter& p, const QColor& c) {
        for (int k = 0; k < count; ++k) {
            p.setPen(stroke(c, 1.25));
            p.setBrush(fills[size_t(k)]);
            p.drawEllipse(QPointF(7.5 + step * k, 7.5), 6.25, 6.25);
        }
    });
}

QImage pipette_cursor() {
    // White body with a black one-pixel outline; the tip on the hot spot (1, 30).
    QImage img = blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Translating by 1.5, 30.5 puts the path's origin on the centre of pixel (1, 30). The body is
    // then built along +x and turned -45 degrees about that point.
    p.translate(1.5, 30.5);
    p.rotate(-45.0);
    QPainterPath body;
    body.moveTo(0, 0);
    body.lineTo(5, -1.5);
    body.lineTo(22, -1.5);
    body.lineTo(22, -4.5);
    body.lineTo(25, -4.5);
    body.lineTo(25, -3.5);
    // The control points at x 37 bring the bulb's far end to x 34 (0.25 * 25 + 0.75 * 37). At 45
    // degrees that is about 24 px in each direction, which reaches roughly (25.5, 6.5) and stays
    // inside the 32 x 32 image.
    body.cubicTo(37, -4.5, 37, 4.5, 25, 3.5);
    body.lineTo(25, 4.5);
    body.lineTo(22, 4.5);
    body.lineTo(22, 1.5);
    body.lineTo(5, 1.5);
    body.closeSubpath();
    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(body);
    return img;
}

}  // namespace

void draw_icons(sheet& s, const fonts& f) {
    // Both helpers only pass each image on with its entry::icon kind. That kind decides how the
    // overview's recoloured treats the image: a mask takes the target colour, a multicolour icon
    // is lifted from the key.
    const auto add_mask = [&](const QString& path, const QImage& img) { s.add_icon(path, img, entry::icon::mask); };
    const auto add_multicolour = [&](const QString& path, const QImage& img) {
        s.add_icon(path, img, entry::icon::multicolour);
    };
    // ---- masks, 15 x 15 ----
    add_mask("images/icon_paste.png", mask(15, [](QPainter& p, const QColor& c) {
                 p.drawRoundedRect(QRectF(2.75, 2.75, 9.5, 11.5), 1.0, 1.0);
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 // The clip straddles the board's top edge at y 2.75, spanning y 1 to 4.
                 p.drawRoundedRect(QRectF(5, 1, 5, 3), 0.75, 0.75);
                 p.drawRect(QRectF(5, 7, 5, 1.25));
                 p.drawRect(QRectF(5, 10, 5, 1.25));
             }));
    add_mask("images/icon_arrow_left.png", mask(15, [](QPainter& p, const QColor&) {
                 // The arrow masks ignore c and set a white pen of 1.75 directly. That gives the
                 // same colour as c, because mask always passes white.
                 p.setPen(stroke(Qt::white, 1.75));
                 p.drawPolyline(QPolygonF({QPointF(9.5, 3), QPointF(5, 7.5), QPointF(9.5, 12)}));
             }));
    add_mask("images/icon_arrow_right.png", mask(15, [](QPainter& p, const QColor&) {
                 p.setPen(stroke(Qt::white, 1.75));
                 p.drawPolyline(QPolygonF({QPointF(5.5, 3), QPointF(10, 7.5), QPointF(5.5, 12)}));
             }));
    add_mask("images/icon_load.png", mask(15, [](QPainter& p, const QColor&) {
                 QPainterPath folder;
                 folder.moveTo(1.75, 12.75);
                 // The step from (5.75, 2.75) to (7.25, 4.25) forms the folder's tab. The line at
                 // y 6.75 marks the front flap.
                 folder.lineTo(1.75, 2.75);
                 folder.lineTo(5.75, 2.75);
                 folder.lineTo(7.25, 4.25);
                 folder.lineTo(13.25, 4.25);
                 folder.lineTo(13.25, 12.75);
                 folder.closeSubpath();
                 p.drawPath(folder);
                 p.drawLine(QPointF(1.75, 6.75), QPointF(13.25, 6.75));
             }));
    add_mask("images/icon_save.png", mask(15, [](QPainter& p, const QColor& c) {
                 p.drawPolyline(
                     QPolygonF({QPointF(1.75, 9), QPointF(1.75, 13.25), QPointF(13.25, 13.25), QPointF(13.25, 9)}));
                 // The shaft runs from 1.5 down to 8. The filled head reaches 10.75, so it dips
                 // below the open tray's top at y 9.
                 p.drawLine(QPointF(7.5, 1.5), QPointF(7.5, 8));
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawPolygon(QPolygonF({QPointF(4, 6.5), QPointF(11, 6.5), QPointF(7.5, 10.75)}));
             }));
    add_mask("images/icon_eye_active.png", mask(15, eye));
    // Frame and hatch are both c, so the mask shows a single solid shape.
    add_mask("images/icon_hatching_on.png", mask(15, [](QPainter& p, const QColor& c) { hatched_square(p, c, {c}); }));
    add_mask("images/icon_reset.png", mask(15, [](QPainter& p, const QColor& c) {
                 // Angles are in 1/16 degree. The arc starts at 100 degrees and sweeps 290 degrees
                 // counter-clockwise, ending at 30. This leaves a 70-degree gap at the upper
                 // right, next to the filled arrowhead.
                 p.drawArc(QRectF(2.25, 2.25, 10.5, 10.5), 100 * 16, 290 * 16);
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawPolygon(QPolygonF({QPointF(9.25, 0.25), QPointF(9.25, 5.25), QPointF(5.5, 2.5)}));
             }));
    add_mask("images/icon_pipette.png",
             mask(15, [](QPainter& p, const QColor& c) { pipette(p, c, QPointF(2.0, 13.0), 15.0); }));
    add_mask("images/icon_pipette_plus.png", mask(15, [](QPainter& p, const QColor& c) {
                 // A shorter pipette (12.5 long, tip moved to x 4) frees the top-left corner. The
                 // plus sits there: two 2 px bars, drawn without antialiasing, cross on pixels
                 // 3-4.
                 pipette(p, c, QPointF(4.0, 13.0), 12.5);
                 p.save();
                 p.setRenderHint(QPainter::Antialiasing, false);
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawRect(QRect(3, 1, 2, 6));
                 p.drawRect(QRect(1, 3, 6, 2));
                 p.restore();
             }));
    for (bool back : {true, false}) {
        // back is captured by value, so each lambda keeps its own direction: true for undo, false
        // for redo.
        add_mask(back ? "images/icon_undo.png" : "images/icon_redo.png", mask(15, [back](QPainter& p, const QColor& c) {
                     p.drawPath(curved_arrow(back));
                     p.setPen(Qt::NoPen);
                     p.setBrush(c);
                     p.drawPolygon(arrow_head(back));
                 }));
    }
    add_mask("images/auto_radius.png", mask(15, [](QPainter& p, const QColor& c) { radius_circle(p, c); }));
    add_mask("images/auto_radius_all.png", mask(15, [](QPainter& p, const QColor& c) { radius_circles(p, c); }));
    add_mask("images/icon_mask_active.png", mask(15, [](QPainter& p, const QColor& c) {
                 influence_ring(p);
                 QPainterPath disc;
                 disc.addEllipse(QPointF(7.5, 7.5), 5.0, 5.0);
                 p.save();
                 p.setClipPath(disc);
                 for (double d = -12; d <= 14; d += 3.0) p.drawLine(QPointF(d, 15), QPointF(d + 15, 0));
                 p.restore();
                 (void)c;
             }));
    add_mask("images/icon_trash.png", mask(15, trash));
    // The same trash drawing is stored under two paths.
    add_mask("gui/icons_round_buttons/trash.png", mask(15, trash));

    // ---- multicolour, 15 x 15 ----
    add_multicolour("images/icon_eye_inactive.png", multicolour(15, 15, [](QPainter& p, const QColor& c) {
                        eye(p, c);
                        // The red strike runs from lower left to upper right across the eye. A new
                        // pen is needed because eye leaves NoPen set.
                        p.setPen(stroke(accent_red, 1.75));
                        p.drawLine(QPointF(2.5, 12.5), QPointF(12.5, 2.5));
                    }));
    add_multicolour("images/icon_hatching_off.png", multicolour(15, 15, [](QPainter& p, const QColor& c) {
                        // The frame is in the key colour; the hatch cycles red, green and blue.
                        hatched_square(p, c, {accent_red, accent_green, accent_blue});
                    }));
    // The same shapes as the auto_radius masks, drawn in the key colour and registered as
    // multicolour.
    add_multicolour("images/auto_radius_disabled.png",
                    multicolour(15, 15, [](QPainter& p, const QColor& c) { radius_circle(p, c); }));
    add_multicolour("images/auto_radius_all_disabled.png",
                    multicolour(15, 15, [](QPainter& p, const QColor& c) { radius_circles(p, c); }));
    add_multicolour("images/icon_mask_inactive.png", multicolour(15, 15, [](QPainter& p, const QColor& c) {
                        influence_ring(p);
                        p.setPen(Qt::NoPen);
                        p.setBrush(c);
                        p.drawRect(QRect(7, 1, 1, 2));  // the ring's top, exact key colour
                        p.setBrush(accent_magenta);
                        // The magenta dot of radius 2.75 fills the ring's centre.
                        p.drawEllipse(QPointF(7.5, 7.5), 2.75, 2.75);
                    }));
    add_multicolour("images/farbkreise_2-way.png", colour_circles(2));
    add_multicolour("images/farbkreise_3-way.png", colour_circles(3));

    // ---- fall-off, 11 x 11 masks ----
    add_mask("images/falloff_linear.png", falloff(0));
    add_mask("images/falloff_smooth.png", falloff(2));
    add_mask("images/falloff_constant.png", falloff(1));

    // ---- header buttons, 17 x 17 masks ----
    add_mask("images/icon_settings.png", mask(17, [](QPainter& p, const QColor& c) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 // Centred on 8.5 in a 17 px image, the outer radius of 7.5 leaves a 1 px margin
                 // on each side.
                 p.drawPath(gear(8.5, 8.5));
             }));
    // Both glyphs share f.bold. glyph_in_circle resizes only its own copy.
    add_mask("images/icon_about.png", glyph_in_circle(f.bold, "i"));
    add_mask("images/icon_help.png", glyph_in_circle(f.bold, "?"));

    // ---- the view's external-view button, 19 x 19 mask ----
    add_mask("gui/graphics_view/external_view.png", mask(19, [](QPainter& p, const QColor& c) {
                 // The screen is a 2 px ring made of nested rectangles, 1..17 by 3..13 around a
                 // 3..15 by 5..11 hole. Antialiasing is off for it and for the stand and foot. It
                 // is then turned back on for the arrow, which runs from inside the screen toward
                 // its upper right.
                 p.save();
                 p.setRenderHint(QPainter::Antialiasing, false);
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 QPainterPath screen;
                 screen.addRect(1, 3, 17, 11);
                 screen.addRect(3, 5, 13, 7);
                 p.drawPath(screen);
                 p.drawRect(QRect(8, 14, 3, 2));
                 p.drawRect(QRect(5, 16, 9, 2));
                 p.restore();
                 p.setPen(stroke(c));
                 p.drawLine(QPointF(6, 10.5), QPointF(12, 6.5));
                 p.setPen(Qt::NoPen);
                 p.setBrush(c);
                 p.drawPolygon(QPolygonF({QPointF(13.75, 5.25), QPointF(8.75, 5.5), QPointF(12.5, 9.75)}));
             }));

    // Added with add rather than add_icon, so no icon kind is passed for the cursor.
    s.add("images/cursor_pipette.png", pipette_cursor());
}

}  // namespace art
