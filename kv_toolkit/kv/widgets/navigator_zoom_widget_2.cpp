/*
 * Builds the compact navigator: a header with a bold title, Fit and 1:1, above a 240 by 150
 * overview of the view's graphics_view. Fit fits the image and emits view_changed. 1:1 sets a zoom
 * of 1 and passes it to zoom_chosen_function when that is set. zoom_to_100_percent and zoom_to_fit
 * run the same handlers as a click. paint_function, when set, draws over the widget after its
 * normal painting.
 */
#include "kv/widgets/navigator_zoom_widget_2.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/view_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

navigator_zoom_widget_2::navigator_zoom_widget_2(view_widget* v, QWidget* parent) : QWidget(parent), view(v) {
    // The width is 242: the 240-pixel overview plus the layout's 1-pixel margin on each side.
    setFixedWidth(242);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(10, 5, 10, 5);
    header->setSpacing(0);
    auto* title = new QLabel(QCoreApplication::translate("kv::navigator_zoom_widget_2", "Navigation"));
    QFont font = title->font();
    font.setPixelSize(14);
    // 75 is QFont's Bold on its 0 to 99 weight scale.
    font.setWeight(75);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color:rgb(228,228,228);"));
    header->addWidget(title);
    header->addStretch();

    // The same texts as the full navigator's buttons, in its context.
    button_fit = new button_dark_flat(
        QCoreApplication::translate("kv::navigator_zoom_widget", "Fit", "Button in Navigator panel"));
    button_fit->set_type(QStringLiteral("blank"));
    button_fit->setToolTip(QCoreApplication::translate("kv::navigator_zoom_widget", "Fix the image into the viewport"));
    button_fit->setFixedHeight(18);
    header->addWidget(button_fit);
    button_100 = new button_dark_flat(QStringLiteral("1:1"));
    button_100->set_type(QStringLiteral("blank"));
    button_100->setToolTip(QCoreApplication::translate(
        "kv::navigator_zoom_widget",
        "Set the viewport zoom level to 100%\n(each image pixel has the size of a screen pixel, \"1:1\")"));
    button_100->setFixedSize(31, 18);
    header->addWidget(button_100);
    box->addLayout(header);

    navigation = new graphics_view_navigation(view->view, true);
    navigation->setFixedSize(240, 150);
    box->addWidget(navigation, 1);

    // Unlike the full navigator, neither handler emits view_chosen, and 1:1 emits no view_changed.
    connect(button_fit, &QPushButton::clicked, this, [this] {
        view->fit_image(true);
        emit view_changed();
    });
    connect(button_100, &QPushButton::clicked, this, [this] {
        view->set_zoom_level(1);
        if (zoom_chosen_function) zoom_chosen_function(1);
    });
}

void navigator_zoom_widget_2::zoom_to_100_percent() {
    // Emitting the signal directly runs the handler even when the button is disabled or hidden.
    emit button_100->clicked();
}

void navigator_zoom_widget_2::zoom_to_fit() {
    emit button_fit->clicked();
}

void navigator_zoom_widget_2::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Without paint_function only the base painting happens and no QPainter is opened.
    if (!paint_function) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_function(painter);
}

}  // namespace kv
