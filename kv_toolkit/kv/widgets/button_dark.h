#pragma once
// The button of the dark interface. Its look is a style sheet built from a
// template (a 9-slice border image of the "gui" resources, text colour,
// alignment, padding); its icon is an image it paints itself, recoloured at
// run time into a normal, a hovered-or-checked and a disabled variant.

#include "kv/pixel.h"
#include "kv/widgets/theme.h"

#include <QImage>
#include <QPushButton>

#include <functional>
#include <memory>

class QDropEvent;

namespace kv {

class button_dark : public QPushButton {
    Q_OBJECT

public:
    // Prepares the three variants of one icon.
    class img_highlighter {
    public:
        // Loads the icon at path three times and recolours the copies.
        void update();
        void create_images(QImage& normal, QImage& hover, QImage& disabled);
        // Paints the icon on a kv::button_dark at (x, y); -1 centres on that axis.
        std::function<void(QPainter&, QPushButton*)> get_custom_paint_ex(int x, int y);
        // Stores the path (reporting a missing file) and updates.
        void set_path(const QString& new_path);

        pixel_argb normal_color = pixel_argb(255, 0, 0, 0);
        pixel_argb hover_color = pixel_argb(255, 0, 0, 0);
        QString path;
        std::unique_ptr<QImage> image_normal, image_hover, image_disabled;
        int icon_width = 0;
        bool multicolor = false;
    };

    explicit button_dark(const QString& text, QWidget* parent = nullptr);
    explicit button_dark(QWidget* parent = nullptr);

    void update_stylesheet();
    void set_type(const QString& type);
    void set_text_align(const QString& align);
    void set_style(bool frame_when_checked, bool pressed_image_when_checked, bool highlight_when_checked,
                   bool pressed_image_when_pressed);
    void set_extra_padding(int padding);
    void set_text_color(const pixel_argb& color);
    void reset_text_color();

    void set_icon(const QString& path, int x, int y, const pixel_argb& hover, const pixel_argb& normal);
    void set_checked_icon(const QString& path, int x, int y, const pixel_argb& hover, const pixel_argb& normal);
    void set_pressed_icon(const QString& path, int x, int y, const pixel_argb& hover, const pixel_argb& normal);
    void set_multicolor_icon(const QString& path, int x, int y, const pixel_argb& hover, const pixel_argb& normal);
    void set_multicolor_checked_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                     const pixel_argb& normal);
    void set_multicolor_pressed_icon(const QString& path, int x, int y, const pixel_argb& hover,
                                     const pixel_argb& normal);
    void adjust_width_to_icon(int a, int b);
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }

    // Read by the constructor only: later buttons get no "padding: 0.25em 1em;".
    static bool enable_padding;

    QString style_template;
    QString disabled_rule = theme::sheet("QPushButton::disabled{color:@disabled;}");
    QString disabled_rule_colored = "QPushButton::disabled{color:rgba(%1,%2,%3,50%);}";
    QString checked_rule =
        "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/button/%1_pressed.png) 3 "
        "stretch;}";
    QString pressed_rule =
        "QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/%1_pressed.png) 3 "
        "stretch;}";
    QString padding_rule = "padding-left: %1px; padding-right: %1px;";
    QString type = "dark";
    QString text_align = "center";
    img_highlighter icon_highlighter, checked_highlighter, pressed_highlighter;
    bool frame_when_checked = false;
    bool highlight_when_checked = true;
    bool pressed_image_when_checked = true;
    bool pressed_image_when_pressed = true;
    int extra_padding = 0;
    pixel_argb text_color = pixel_argb(255, 0, 0, 0);
    bool text_color_set = false;
    // Left press checks only while held; right press toggles.
    bool momentary_check = false;
    std::function<void(QPainter&)> custom_paint;
    std::function<void(QPainter&, QPushButton*)> icon_paint;
    std::function<void(QDropEvent*)> drop_function;
    std::function<void(QMouseEvent*)> release_function;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static void set_highlighter(img_highlighter& h, const QString& path, const pixel_argb& hover,
                                const pixel_argb& normal);

    Qt::KeyboardModifiers modifiers_;
};

// Lighter text on a blank face; keeps the dark sheet until a setter rebuilds it.
class button_dark_flat : public button_dark {
    Q_OBJECT

public:
    explicit button_dark_flat(const QString& text, QWidget* parent = nullptr);
};

// A rounded grey button drawn by the style sheet alone.
class button_dark_round : public button_dark_flat {
    Q_OBJECT

public:
    explicit button_dark_round(const QString& text, QWidget* parent = nullptr);
};

}  // namespace kv
