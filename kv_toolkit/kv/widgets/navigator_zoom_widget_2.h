#pragma once
// A compact navigator: the overview under a header with "Fit" and "1:1".
// It does not follow the view's zoom.
#include <QWidget>

#include <functional>

class QPainter;

namespace kv {

class button_dark_flat;
class graphics_view_navigation;
class view_widget;

class navigator_zoom_widget_2 : public QWidget {
    Q_OBJECT

public:
    navigator_zoom_widget_2(view_widget* view, QWidget* parent);

    void zoom_to_100_percent();
    void zoom_to_fit();

    std::function<void(float)> zoom_chosen_function;
    std::function<void(QPainter&)> paint_function;
    view_widget* view = nullptr;
    graphics_view_navigation* navigation = nullptr;
    button_dark_flat* button_fit = nullptr;
    button_dark_flat* button_100 = nullptr;

signals:
    void view_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
