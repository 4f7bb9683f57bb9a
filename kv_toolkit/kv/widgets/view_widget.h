#pragma once
// The image viewport: a graphics_view on its own scene holding one
// scene_image, dark scroll bars, a grey background the user can brighten or
// darken, and an optional bar above the view with three rows of buttons.
#include <QImage>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QGraphicsScene;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kv {

class graphics_view;
class scene_image;

class view_widget : public QWidget {
    Q_OBJECT

public:
    enum button_slot { left = 0, middle = 1, right = 2 };

    view_widget(QWidget* parent, bool with_buttons);
    ~view_widget() override;

    // Shows image (the pointer is kept, not the pixels; it stays with its
    // owner). With fit, fit_image(true).
    void set_image(QImage* image, bool fit);
    void fit_image(bool fit_main);
    float get_zoom_level() const;
    void set_zoom_level(float zoom);
    void set_background_grayscale(float v);
    void add_button(QPushButton* button, button_slot slot);

    QImage* underlay = nullptr;
    QImage* own_image = nullptr;
    bool with_buttons;
    QVBoxLayout* box = nullptr;
    QHBoxLayout* rows[3] = {nullptr, nullptr, nullptr};
    graphics_view* view = nullptr;
    QGraphicsScene* scene = nullptr;
    QString style_declarations = QStringLiteral("border:none;");
    kv::scene_image* image_item = nullptr;
    std::function<void(QDropEvent*)> drop_function;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace kv
