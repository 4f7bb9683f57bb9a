/*
 * Dark-themed push buttons whose style sheet is rebuilt from a template and whose icons are
 * recoloured images painted over the face. Each set_* call stores its setting and calls
 * update_stylesheet, which puts type, text alignment and extra declarations into style_template.
 * An img_highlighter loads an icon file and derives normal, hover and disabled images from it.
 * get_custom_paint_ex returns a painter callback, kept in icon_paint, that picks one of those
 * images from the button's state. paintEvent draws the styled face, then icon_paint, then
 * custom_paint.
 */
#include "kv/widgets/button_dark.h"

#include "kv/diagnostics.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace kv {

// Read only when dark_template builds a button's template in the constructor, so a change affects
// buttons created afterwards.
bool button_dark::enable_padding = true;

namespace {

QString dark_template() {
    // %1 names the border image, %2 the text alignment, and %3 receives the padding and text
    // colour declarations built in update_stylesheet.
    return theme::sheet(QString("QPushButton{color:@text;border-style:none;border-width:3px;border-image:url(:/gui/"
                                "button/%1_normal.png) 3 stretch;text-align:%2;%3;background:transparent;") +
                        (button_dark::enable_padding ? "padding: 0.25em 1em;" : "") +
                        "}QPushButton::hover{color:@hover;}@tooltip");
}

const char* const flat_checked_rule =
    "QPushButton::checked      {color:rgb(228,228,228);}QPushButton::checked:hover{color:rgb(255,255,255);}";
const char* const flat_pressed_rule = "QPushButton::checked      {color:rgb(228,228,228);}";

// Replaces the lowest place markers; a sheet without them stays as it is
// (QString::arg would warn about the missing markers).
QString fill(const QString& s, const QString& a) {
    return s.contains("%3") ? s.arg(a) : s;
}

// Steps four bytes per pixel, so it expects a 32-bit format such as the Format_ARGB32 images that
// update produces.
void for_each_pixel(QImage& image, const std::function<void(uchar*)>& fn) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) fn(p);
    }
}

}  // namespace

void button_dark::img_highlighter::set_path(const QString& new_path) {
    kv::init_gui_resources();
    // A missing file is still stored; the QImage then loads as null, every derived image is empty
    // and icon_width becomes 0.
    if (!QFile::exists(new_path)) qDebug() << "Can't open icon" << new_path;
    path = new_path;
    update();
}

void button_dark::img_highlighter::update() {
    // With no path, the images from an earlier call are kept, and image_normal stays null if
    // nothing was ever loaded.
    if (path.isEmpty()) return;
    kv::init_gui_resources();
    const QImage loaded = QImage(path).convertToFormat(QImage::Format_ARGB32);
    image_normal = std::make_unique<QImage>(loaded.copy());
    image_hover = std::make_unique<QImage>(loaded.copy());
    image_disabled = std::make_unique<QImage>(loaded.copy());
    create_images(*image_normal, *image_hover, *image_disabled);
    icon_width = image_normal->width();
}

// Pixels are B, G, R, A in memory (Format_ARGB32, not premultiplied).
void button_dark::img_highlighter::create_images(QImage& normal, QImage& hover, QImage& disabled) {
    if (!multicolor) {
        // The icon file serves as a mask: only its alpha is kept.
        const auto paint = [](QImage& image, pixel_argb c, bool halve) {
            for_each_pixel(image, [&](uchar* p) {
                p[0] = c.b(), p[1] = c.g(), p[2] = c.r();
                // Halving alpha makes the disabled mask half as opaque, for example 200 becomes
                // 100.
                if (halve) p[3] >>= 1;
            });
        };
        paint(normal, normal_color, false);
        paint(hover, hover_color, false);
        paint(disabled, normal_color, true);
        return;
    }
    // The pixel nearest to the normal colour marks how far the hover colour
    // shifts every channel.
    int best = 765;
    uchar key[3] = {0, 0, 0};
    const uchar want[3] = {normal_color.b(), normal_color.g(), normal_color.r()};
    for (int y = 0; y < normal.height() && best > 0; ++y) {
        const uchar* p = normal.constScanLine(y);
        for (int x = 0; x < normal.width() && best > 0; ++x, p += 4) {
            const int d = std::abs(p[0] - want[0]) + std::abs(p[1] - want[1]) + std::abs(p[2] - want[2]);
            if (d < best) {
                best = d;
                std::copy(p, p + 3, key);
            }
        }
    }
    // Example: normal R,G,B 100,100,100 found exactly and hover 150,120,90 give shifts R +50, G
    // +20, B -10. A pixel 250,10,100 then becomes 255,30,90 after clamping.
    const int shift[3] = {hover_color.b() - key[0], hover_color.g() - key[1], hover_color.r() - key[2]};
    for_each_pixel(hover, [&](uchar* p) {
        for (int i = 0; i < 3; ++i) p[i] = uchar(std::clamp(p[i] + shift[i], 0, 255));
    });
    // In multicolor mode the normal image keeps the file's colours, and the disabled image keeps
    // them at half opacity.
    for_each_pixel(disabled, [](uchar* p) { p[3] >>= 1; });
}

std::function<void(QPainter&, QPushButton*)> button_dark::img_highlighter::get_custom_paint_ex(int x, int y) {
    // The callback holds a pointer to this highlighter, a member of the button, and reads the
    // images at paint time, so a later set_path shows without a new callback.
    return [this, x, y](QPainter& painter, QPushButton* b) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        auto* bd = qobject_cast<button_dark*>(b);
        KV_ASSERT(bd);
        // Until an image has been loaded nothing is drawn, the checked frame included.
        if (!image_normal) return;
        // -1 centres the icon: a button 40 pixels wide with a 16-pixel icon gives px = 12.
        const int px = x == -1 ? (bd->width() - image_normal->width()) / 2 : x;
        const int py = y == -1 ? (bd->height() - image_normal->height()) / 2 : y;
        const bool checked = bd->isCheckable() && bd->isChecked();
        const QImage* image = image_normal.get();
        // Disabled takes precedence over hover, and hover over the checked highlight.
        if (!bd->isEnabled())
            image = image_disabled.get();
        else if (bd->underMouse())
            image = image_hover.get();
        else if (bd->highlight_when_checked && checked)
            image = image_hover.get();
        painter.drawImage(px, py, *image);
        if (bd->frame_when_checked && checked) {
            painter.setPen(QPen(QColor(theme::icon_normal), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(0, 0, bd->width(), bd->height());
        }
    };
}

button_dark::button_dark(const QString& text, QWidget* parent)
    : QPushButton(text, parent), style_template(dark_template()) {
    update_stylesheet();
    setFocusPolicy(Qt::NoFocus);
}

button_dark::button_dark(QWidget* parent) : button_dark(QString(), parent) {}

void button_dark::update_stylesheet() {
    QString s = style_template;
    if (pressed_image_when_checked) s += checked_rule;
    if (pressed_image_when_pressed) s += pressed_rule;
    // The lowest markers are filled first, so once %1 and %2 are used, %3 is the lowest left,
    // which fill relies on. The flat and round templates have no markers and skip this step.
    if (s.contains("%1") || s.contains("%2")) s = s.arg(type, text_align);
    QString extras;
    // extras reach the sheet only where the template holds %3; the flat and round templates do
    // not, so padding and text colour leave their sheets unchanged.
    if (extra_padding != 0) extras += padding_rule.arg(extra_padding);
    if (text_color_set)
        extras += QString("color:rgba(%1,%2,%3,%4);")
                      .arg(text_color.r())
                      .arg(text_color.g())
                      .arg(text_color.b())
                      .arg(text_color.a());
    // The disabled rule takes the text colour without its alpha.
    if (text_color_set)
        s += disabled_rule_colored.arg(text_color.r()).arg(text_color.g()).arg(text_color.b());
    else
        s += disabled_rule;
    setStyleSheet(fill(s, extras));
}

void button_dark::set_type(const QString& t) {
    type = t;
    update_stylesheet();
}

void button_dark::set_text_align(const QString& align) {
    text_align = align;
    update_stylesheet();
}

void button_dark::set_style(bool frame_checked, bool pressed_checked, bool highlight_checked, bool pressed_pressed) {
    frame_when_checked = frame_checked;
    pressed_image_when_checked = pressed_checked;
    highlight_when_checked = highlight_checked;
    pressed_image_when_pressed = pressed_pressed;
    update_stylesheet();
}

void button_dark::set_extra_padding(int padding) {
    extra_padding = padding;
    update_stylesheet();
}

void button_dark::set_text_color(const pixel_argb& color) {
    text_color = color;
    text_color_set = true;
    update_stylesheet();
}

void button_dark::reset_text_color() {
    text_color_set = false;
    update_stylesheet();
}

void button_dark::set_highlighter(img_highlighter& h, const QString& path, const pixel_argb& hover,
                                  const pixel_argb& normal) {
    h.hover_color = hover;
    h.normal_color = normal;
    h.set_path(path);
}

void button_dark::set_icon(const QString& path, int x, int y, const pixel_argb& hover, const pixel_argb& normal) {
    set_highlighter(icon_highlighter, path, hover, normal);
    icon_paint = icon_highlighter.get_custom_paint_ex(x, y);
    QWidget::update();
}

void button_dark::set_checked_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                   const pixel_argb& normal) {
    set_highlighter(checked_highlighter, path, hover, normal);
    // The checked face now comes from the icon; the sheet follows at its next rebuild.
    pressed_image_when_checked = false;
    auto checked = checked_highlighter.get_custom_paint_ex(x, y);
    auto plain = icon_highlighter.get_custom_paint_ex(x, y);
    // This replaces whatever icon_paint held, so call set_icon before this method, because a later
    // set_icon drops the checked variant. set_checked_icon and set_pressed_icon also replace each
    // other.
    icon_paint = [checked, plain](QPainter& painter, QPushButton* b) {
        (b->isChecked() ? checked : plain)(painter, b);
    };
    QWidget::update();
}

void button_dark::set_pressed_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                   const pixel_argb& normal) {
    set_highlighter(pressed_highlighter, path, hover, normal);
    auto pressed = pressed_highlighter.get_custom_paint_ex(x, y);
    auto plain = icon_highlighter.get_custom_paint_ex(x, y);
    // Switches on isDown, so the pressed image shows only while the button is held.
    icon_paint = [pressed, plain](QPainter& painter, QPushButton* b) { (b->isDown() ? pressed : plain)(painter, b); };
    QWidget::update();
}

void button_dark::set_multicolor_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                      const pixel_argb& normal) {
    // update first rebuilds the images of the path already stored, now in multicolor mode, and
    // set_icon then loads the new path. set_icon leaves the flag set.
    icon_highlighter.multicolor = true;
    icon_highlighter.update();
    set_icon(path, x, y, hover, normal);
}

void button_dark::set_multicolor_checked_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                              const pixel_argb& normal) {
    checked_highlighter.multicolor = true;
    checked_highlighter.update();
    set_checked_icon(path, x, y, hover, normal);
}

void button_dark::set_multicolor_pressed_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                              const pixel_argb& normal) {
    pressed_highlighter.multicolor = true;
    pressed_highlighter.update();
    set_pressed_icon(path, x, y, hover, normal);
}

void button_dark::adjust_width_to_icon(int a, int b) {
    // For example, margins 6 and 6 around a 20-pixel icon fix the width at 32; icon_width follows
    // the last image loaded into icon_highlighter.
    setFixedWidth(a + b + icon_highlighter.icon_width);
}

void button_dark::mousePressEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    // In momentary mode a left press checks the button and its release unchecks it, while a right
    // press toggles a state that stays. Both presses skip the base handler, so the button is not
    // pressed down.
    if (isCheckable() && momentary_check) {
        if (event->button() == Qt::RightButton)
            setChecked(!isChecked());
        else if (event->button() == Qt::LeftButton)
            setChecked(true);
        if (event->button() == Qt::RightButton || event->button() == Qt::LeftButton) return;
    }
    QPushButton::mousePressEvent(event);
}

void button_dark::mouseReleaseEvent(QMouseEvent* event) {
    if (isCheckable() && isChecked() && momentary_check && event->button() == Qt::LeftButton) setChecked(false);
    if (release_function) release_function(event);
    QPushButton::mouseReleaseEvent(event);
    // modifiers_ stays readable in release_function and in the signals the base release emits, and
    // is cleared only after them.
    modifiers_ = Qt::NoModifier;
}

void button_dark::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (icon_paint) icon_paint(painter, this);
    if (custom_paint) custom_paint(painter);
}

// Accepts every proposed drag so that dropEvent is reached; without drop_function the drop goes to
// the base handler.
void button_dark::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
}

void button_dark::dropEvent(QDropEvent* event) {
    if (drop_function)
        drop_function(event);
    else
        QPushButton::dropEvent(event);
}

button_dark_flat::button_dark_flat(const QString& text, QWidget* parent) : button_dark(text, parent) {
    // button_dark's constructor has already applied the dark sheet, so this template takes effect
    // only at the next update_stylesheet call, made by any set_* method.
    style_template = theme::sheet(
        "QPushButton{color:rgb(146,152,148);border-style:none;border-width:3px;border-image:url(:/gui/button/"
        "blank_normal.png) 3 stretch;font-size:12px;}QPushButton::hover{color:#d0d0d0;}QToolTip{border:1px solid "
        "@border;background-image:none;background-color:@window;color:rgb(228,228,228);font-size:10px;}");
    // button_dark_round inherits these rules, because its constructor runs after this one.
    checked_rule = flat_checked_rule;
    pressed_rule = flat_pressed_rule;
    setContentsMargins(0, 0, 0, 0);
}

button_dark_round::button_dark_round(const QString& text, QWidget* parent) : button_dark_flat(text, parent) {
    style_template = theme::sheet(
        "QPushButton{color:rgb(146,152,148);border:1px solid "
        "rgb(75,75,75);background-color:rgb(68,68,68);border-radius:5px;font-size:12px;}QPushButton::checked{color:#"
        "d0d0d0;border:1px solid rgb(120,120,120);background-color:rgb(113,113,113);}QPushButton::hover{color:#d0d0d0;"
        "border:1px solid rgb(120,120,120);background-color:rgb(133,133,133);}QToolTip{border:1px solid "
        "@border;background-image:none;background-color:@window;color:rgb(228,228,228);font-size:10px;}");
    // Needed because the template was replaced after the base constructors had built the sheet.
    update_stylesheet();
}

}  // namespace kv
