#pragma once
// The panel that controls a view_widget: the overview, a zoom combobox,
// "1:1" and "Fit", a zoom fader, a dial for the view's background brightness
// and, when the owner gives a function for it, the external-view button.
#include <QWidget>

#include <functional>

class QPushButton;

namespace kv {

class button_dark;
class combobox;
class dial;
class fader_small;
class graphics_view_navigation;
class view_widget;

class navigator_zoom_widget : public QWidget {
    Q_OBJECT

public:
    navigator_zoom_widget(view_widget* view, QWidget* parent, std::function<void()> external_view_function);

    void zoom_to_100_percent();
    void zoom_to_fit();

    std::function<void(float)> zoom_chosen_function;
    std::function<void()> external_view_function;
    graphics_view_navigation* navigation = nullptr;
    kv::dial* background_dial = nullptr;
    kv::combobox* zoom_combobox = nullptr;
    QPushButton* button_100 = nullptr;
    QPushButton* button_fit = nullptr;
    fader_small* zoom_fader = nullptr;
    button_dark* button_external_view = nullptr;
    view_widget* view = nullptr;

    // The last zoom percentage shown, shared by every navigator.
    static float& last_percentage();

public slots:
    void set_zoom_level(float zoom);

signals:
    void view_changed();
    // A person chose the view's zoom or place here (1:1, Fit, the zoom
    // combobox or fader, a press into the overview) or in the view itself
    // (graphics_view::view_chosen). zoom_to_100_percent and zoom_to_fit are
    // the program's and do not emit it.
    void view_chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set while zoom_to_100_percent or zoom_to_fit click a button for the program.
    bool clicking_for_program_ = false;
};

}  // namespace kv
