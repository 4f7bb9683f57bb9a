// The plug-in's bitmaps, written into the bundle's Contents/Resources, where
// the plug-in's GUI kit loads them by file name.
//
// Sizes are pixels. The editor's icons are sprites of two by two cells
// (columns normal and hovered, rows off and on) at scale 1, 16 x 16 per
// cell; the top bar's icons are drawn at twice their size (scale 2). Button
// backgrounds hold two rows: normal above, pressed below.
#include "art.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace art {

namespace {

const QColor icon_normal = palette::icon_key;
const QColor icon_hovered(196, 204, 200);
const QColor icon_on(222, 168, 70);
const QColor icon_on_hovered(250, 204, 120);
const QColor strike(200, 72, 64);

QColor grey(int v, int alpha = 255) {
    return QColor(v, v, v, alpha);
}

// Cell colour of a sprite: column 0 normal, 1 hovered; row 0 off, 1 on.
QColor cell_colour(int column, int row) {
    if (row == 0) return column == 0 ? icon_normal : icon_hovered;
    return column == 0 ? icon_on : icon_on_hovered;
}

const QImage& desktop_image(const sheet& desktop, const QString& path) {
    for (const entry& e : desktop.entries())
        if (e.path == path) return e.image;
    static const QImage none;
    std::fprintf(stderr, "make_art: the plug-in set needs %s\n", qPrintable(path));
    return none;
}

// A white mask painted in one colour.
QImage tinted(const QImage& mask, const QColor& c) {
    QImage out = blank(mask.width(), mask.height());
    QPainter p(&out);
    p.drawImage(0, 0, mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), c);
    return out;
}

// Multicolour pixels lifted for the hovered column.
QImage lifted(const QImage& image, int amount) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            if (qAlpha(c) == 0) continue;
            out.setPixel(x, y,
                         qRgba(std::min(255, qRed(c) + amount), std::min(255, qGreen(c) + amount),
                               std::min(255, qBlue(c) + amount), qAlpha(c)));
        }
    }
    return out;
}

using cell_fn = std::function<void(QPainter&, const QRectF& cell, int column, int row)>;

// A 2 x 2 sprite of cells w x h.
QImage sprite(int w, int h, const cell_fn& draw) {
    QImage img = blank(2 * w, 2 * h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) draw(p, QRectF(column * w, row * h, w, h), column, row);
    return img;
}

// An editor icon from a desktop mask of 15 x 15, tinted per cell; `extra`
// draws over the off row (for instance a strike-through).
QImage mask_sprite(const QImage& mask, const std::function<void(QPainter&, const QRectF&)>& extra = {}) {
    return sprite(16, 16, [&](QPainter& p, const QRectF& cell, int column, int row) {
        p.drawImage(cell.topLeft(), tinted(mask, cell_colour(column, row)));
        if (extra && row == 0) extra(p, cell);
    });
}

// A multicolour desktop icon fitted into cells of w x 16.
QImage colour_sprite(const QImage& icon, int w) {
    return sprite(w, 16, [&](QPainter& p, const QRectF& cell, int column, int) {
        const QImage shown = column == 0 ? icon : lifted(icon, 48);
        const double scale = std::min((w - 0.0) / shown.width(), 16.0 / shown.height());
        const QSizeF size(shown.width() * std::min(1.0, scale), shown.height() * std::min(1.0, scale));
        const QRectF target(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.drawImage(target, shown);
    });
}

QPen pen(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A top-bar icon: cells of w x h at scale 2; draw gets a painter scaled so
// that one unit is one point of a 16-point-high cell.
QImage bar_sprite(int w, int h, const std::function<void(QPainter&, const QColor&, int row)>& draw) {
    return sprite(w, h, [&](QPainter& p, const QRectF& cell, int column, int row) {
        p.save();
        p.translate(cell.topLeft());
        p.scale(2.0, 2.0);
        const QColor c = cell_colour(column, row);
        p.setPen(pen(c, 1.5));
        p.setBrush(Qt::NoBrush);
        draw(p, c, row);
        p.restore();
    });
}

// Two rows of a rounded button face: raised above, pressed below.
QImage button_background(int w, int h) {
    QImage img = blank(w, 2 * h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 2; ++row) {
        const QRectF r(0.5, row * h + 0.5, w - 1.0, h - 1.0);
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, row == 0 ? grey(74) : grey(34));
        face.setColorAt(1, row == 0 ? grey(58) : grey(44));
        p.setPen(QPen(grey(20), 1.0));
        p.setBrush(face);
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(row == 0 ? grey(92) : grey(28), 1.0));
        p.drawLine(QPointF(r.left() + 3, r.top() + 1), QPointF(r.right() - 3, r.top() + 1));
    }
    return img;
}

// A 16 x 16 panel whose outer 3 pixels are the frame (nine-part offsets 3).
QImage panel(const QColor& face, const QColor& line) {
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey(24), 1.0));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawRect(QRect(3, 1, 10, 1));
    return img;
}

// Fall-off curve k on 0..1: 1 - t, 1 - sin(t pi / 2)^4, and a step that
// stays at 1 to the radius.
double falloff_value(int k, double t) {
    switch (k) {
        case 0:
            return 1.0 - t;
        case 1:
            return 1.0 - std::pow(std::sin(t * M_PI / 2.0), 4.0);
        default:
            return t < 1.0 ? 1.0 : 0.0;
    }
}

// Three images of 120 x 20 stacked; image k shows the three curves in their
// 40-pixel zones of the switch, curve k highlighted.
QImage falloff_strip() {
    QImage img = blank(120, 60);
    QPainter p(&img);
    for (int image = 0; image < 3; ++image) {
        for (int zone = 0; zone < 3; ++zone) {
            const bool lit = zone == image;
            const QRectF box(zone * 40 + 1, image * 20 + 1, 38, 18);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(lit ? palette::border : grey(56));
            p.setBrush(lit ? grey(62) : palette::field);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF plot = box.adjusted(5, 3, -5, -3);
            QPainterPath area;
            area.moveTo(plot.bottomLeft());
            for (int i = 0; i <= 56; ++i) {
                const double t = i / 56.0;
                area.lineTo(plot.left() + t * plot.width(), plot.bottom() - falloff_value(zone, t) * plot.height());
            }
            area.lineTo(plot.bottomRight());
            area.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? palette::text : grey(92));
            p.drawPath(area);
        }
    }
    return img;
}

// 14 x 28: off above, on below.
QImage checkbox() {
    QImage img = blank(14, 28);
    QPainter p(&img);
    for (int row = 0; row < 2; ++row) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::border);
        p.drawRect(QRect(1, row * 14 + 1, 12, 12));
        p.setBrush(palette::field);
        p.drawRect(QRect(2, row * 14 + 2, 10, 10));
        if (row == 1) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(pen(palette::text, 1.75));
            p.drawPolyline(QPolygonF({QPointF(3.75, 21), QPointF(6, 23.5), QPointF(10.25, 17.5)}));
        }
    }
    return img;
}

QImage slider_handle() {
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient face(QPointF(6.5, 5.5), 8);
    face.setColorAt(0, grey(222));
    face.setColorAt(1, grey(150));
    p.setPen(QPen(grey(18), 1.0));
    p.setBrush(face);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(grey(70), 1.0));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
    return img;
}

// The preset menu at scale 2 (180 x 22 points): the name field and, in its
// rightmost 17 points, the arrow that opens the list.
QImage preset_menu(bool clicked) {
    QImage img = blank(360, 44);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette::border, 2.0));
    p.setBrush(clicked ? grey(56) : palette::field);
    p.drawRoundedRect(QRectF(1, 1, 358, 42), 6, 6);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::border);
    p.drawRect(QRect(360 - 34, 2, 2, 40));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(clicked ? QColor(255, 255, 255) : palette::text);
    const double cx = 360 - 16;
    p.drawPolygon(QPolygonF({QPointF(cx - 8, 17), QPointF(cx + 8, 17), QPointF(cx, 27)}));
    return img;
}

QImage logo_small(const fonts& f) {
    QImage img = blank(176, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = 38.0 / 338.0;
    p.drawImage(QPointF(0, 1), render_cone(int(std::ceil(440 * scale)), 38, scale, 0, 0));
    QRawFont bold = f.bold;
    bold.setPixelSize(28);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::text);
    p.drawPath(text_path(bold, "Huvola", 58, 30));
    return img;
}

void trash_shape(QPainter& p, const QColor& c) {
    p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
    p.drawLine(QPointF(6.5, 2.25), QPointF(9.5, 2.25));
    QPainterPath can;
    can.moveTo(4, 5.5);
    can.lineTo(4.75, 14);
    can.lineTo(11.25, 14);
    can.lineTo(12, 5.5);
    p.drawPath(can);
    p.drawLine(QPointF(8, 7), QPointF(8, 12));
}

}  // namespace

void draw_plugin_art(sheet& s, const sheet& desktop, const fonts& f) {
    s.add("cone.png", editor_cone());

    // Backgrounds and small widgets.
    s.add("panel.png", panel(palette::window, grey(58)), 3);
    s.add("panel_top.png", panel(grey(54), grey(66)), 3);
    s.add("panel_first.png", panel(grey(43), grey(52)), 3);
    s.add("button.png", button_background(23, 22));
    s.add("button_medium.png", button_background(33, 22));
    s.add("button_wide.png", button_background(46, 22));
    s.add("button_lut.png", button_background(46, 22));
    s.add("falloff.png", falloff_strip());
    s.add("checkbox.png", checkbox());
    s.add("slider_handle.png", slider_handle());
    s.add("preset_menu.png", preset_menu(false));
    s.add("preset_menu_clicked.png", preset_menu(true));
    s.add("logo_small.png", logo_small(f));

    // Editor icons from the desktop program's masks.
    const auto mask_of = [&](const char* path) { return desktop_image(desktop, path); };
    s.add("pipette_plus.png", mask_sprite(mask_of("images/icon_pipette_plus.png")));
    s.add("pipette.png", mask_sprite(mask_of("images/icon_pipette.png")));
    s.add("step_back.png", mask_sprite(mask_of("images/icon_undo.png")));
    s.add("step_forward.png", mask_sprite(mask_of("images/icon_redo.png")));
    s.add("maske.png", mask_sprite(mask_of("images/icon_mask_active.png")));
    s.add("auto_radius.png", mask_sprite(mask_of("images/auto_radius.png")));
    s.add("auto_radius_all.png", mask_sprite(mask_of("images/auto_radius_all.png")));
    // Enabled: the eye, struck through while the point is off.
    s.add("auge.png", mask_sprite(mask_of("images/icon_eye_active.png"), [](QPainter& p, const QRectF& cell) {
              p.setPen(pen(strike, 1.75));
              p.drawLine(cell.topLeft() + QPointF(2.5, 12.5), cell.topLeft() + QPointF(12.5, 2.5));
          }));
    s.add("loeschen.png", mask_sprite(mask_of("images/icon_trash.png")));
    // Delete All's icon: the reset arrow.
    s.add("undo.png", mask_sprite(mask_of("images/icon_reset.png")));
    s.add("farbkreise2.png", colour_sprite(mask_of("images/farbkreise_2-way.png"), 24));
    s.add("farbkreise3.png", colour_sprite(mask_of("images/farbkreise_3-way.png"), 36));

    // Top-bar icons at scale 2 (cells of 16 x 16 points).
    QRawFont bold = f.bold;
    s.add("help.png", bar_sprite(32, 32, [&](QPainter& p, const QColor& c, int) {
              p.drawEllipse(QPointF(8, 8), 6.75, 6.75);
              QRawFont glyph = bold;
              glyph.setPixelSize(10);
              const double w = text_width(glyph, "?");
              p.setPen(Qt::NoPen);
              p.setBrush(c);
              p.drawPath(text_path(glyph, "?", 8 - w / 2, 11.75));
          }));
    s.add("save.png", bar_sprite(32, 32, [](QPainter& p, const QColor& c, int) {
              p.drawPolyline(QPolygonF({QPointF(2, 9.5), QPointF(2, 14), QPointF(14, 14), QPointF(14, 9.5)}));
              p.drawLine(QPointF(8, 1.75), QPointF(8, 8.5));
              p.setPen(Qt::NoPen);
              p.setBrush(c);
              p.drawPolygon(QPolygonF({QPointF(4.5, 7), QPointF(11.5, 7), QPointF(8, 11.25)}));
          }));
    s.add("delete.png", bar_sprite(32, 32, [](QPainter& p, const QColor& c, int) { trash_shape(p, c); }));
    s.add("delete_disabled.png", bar_sprite(32, 32, [](QPainter& p, const QColor&, int) {
              p.setPen(pen(grey(70), 1.5));
              trash_shape(p, grey(70));
          }));
    s.add("close.png", bar_sprite(32, 32, [](QPainter& p, const QColor&, int) {
              p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
              p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
          }));
    s.add("reset.png", bar_sprite(32, 32, [](QPainter& p, const QColor& c, int) {
              p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
              p.setPen(Qt::NoPen);
              p.setBrush(c);
              p.drawPolygon(QPolygonF({QPointF(9.75, 0.5), QPointF(9.75, 5.75), QPointF(5.75, 2.75)}));
          }));
    // Bypass: the power sign; on (the effect active) in the on colour.
    s.add("bypass.png", bar_sprite(32, 32, [](QPainter& p, const QColor&, int) {
              p.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
              p.drawLine(QPointF(8, 1.75), QPointF(8, 8));
          }));
    s.add("lut_export.png", bar_sprite(72, 32, [&](QPainter& p, const QColor& c, int) {
              QRawFont text = bold;
              text.setPixelSize(9);
              p.setPen(Qt::NoPen);
              p.setBrush(c);
              p.drawPath(text_path(text, "LUT", 2, 11.5));
              p.setPen(pen(c, 1.5));
              const double x = 2 + text_width(text, "LUT") + 3;
              p.drawLine(QPointF(x, 8), QPointF(x + 10, 8));
              p.setPen(Qt::NoPen);
              p.setBrush(c);
              p.drawPolygon(QPolygonF({QPointF(x + 13.5, 8), QPointF(x + 9, 4.5), QPointF(x + 9, 11.5)}));
          }));
}

}  // namespace art
