/*
 * Builds the navigator panel around a view_widget and keeps the panel and the view in step in both
 * directions. A choice made in the combobox, 1:1, Fit or the fader goes into the view, then to
 * zoom_chosen_function when it is set, and out as view_chosen. Zoom changes from the view come
 * back through set_zoom_level, which updates the fader and the combobox text and emits
 * view_changed only when the percentage differs from the one held in last_percentage.
 * clicking_for_program_ lets the program press 1:1 and Fit without emitting view_chosen. The
 * background dial drives the view, the overview and the saved setting.
 */
#include "kv/widgets/navigator_zoom_widget.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/dial.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/theme.h"
#include "kv/widgets/view_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>

namespace kv {

// Starts at 0, so the first set_zoom_level with any nonzero zoom counts as a change and emits
// view_changed.
float& navigator_zoom_widget::last_percentage() {
    static float value = 0;
    return value;
}

// v must be non-null, because its graphics_view is used at once for the overview, the signals and
// zoom_function. external may be empty; then no external-view button is made and
// button_external_view stays null.
navigator_zoom_widget::navigator_zoom_widget(view_widget* v, QWidget* parent, std::function<void()> external)
    : QWidget(parent), external_view_function(std::move(external)), view(v) {
    // The overview spans rows 0 and 1 of column 0, with the controls row below it in row 2. Column
    // 1 holds the dial above the external-view button. Row 1 and column 2 take the spare space.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(1, 97);

    navigation = new graphics_view_navigation(view->view, true);
    navigation->setFixedSize(240, 150);
    navigation->set_style_sheet(QStringLiteral("border: 2px solid rgb(55,63,61);"));
    grid->addWidget(navigation, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
    // Any press there recentres the view.
    navigation->viewport()->installEventFilter(this);

    // The view's own zoom changes update this panel's display, and the view's view_chosen is
    // passed on as this panel's.
    connect(view->view, &graphics_view::zoom_level_changed, this,
            [this](double zoom) { set_zoom_level(static_cast<float>(zoom)); });
    connect(view->view, &graphics_view::view_chosen, this, &navigator_zoom_widget::view_chosen);

    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    grid->addLayout(controls, 2, 0, Qt::AlignLeft | Qt::AlignTop);

    zoom_combobox = new kv::combobox(true);
    zoom_combobox->setToolTip(QCoreApplication::translate("kv::navigator_zoom_widget",
                                                          "Change the viewport zoom level to the selected percentage"));
    // Each item's data is the zoom factor, with 100% stored as 1.0; the activated handler reads it
    // back with toFloat.
    const std::pair<const char*, double> items[] = {{"1%", 0.01},  {"2%", 0.02},  {"5%", 0.05},   {"10%", 0.1},
                                                    {"25%", 0.25}, {"50%", 0.5},  {"100%", 1.0},  {"150%", 1.5},
                                                    {"200%", 2.0}, {"500%", 5.0}, {"1000%", 10.0}};
    for (const auto& [text, zoom] : items) zoom_combobox->addItem(QString::fromLatin1(text), zoom);
    zoom_combobox->setMaxVisibleItems(20);
    // The field is editable but read-only. It can show a percentage that is not in the list, such
    // as 37%, written by set_zoom_level through setEditText, while the user can only pick items.
    zoom_combobox->setEditable(true);
    zoom_combobox->lineEdit()->setReadOnly(true);
    // No item is selected at first, so the shown text comes only from set_zoom_level.
    zoom_combobox->setCurrentIndex(-1);
    zoom_combobox->setFixedSize(63, 18);
    zoom_combobox->setStyleSheet(theme::sheet(
        "QComboBox{outline:0px;selection-background-color:rgb(0,0,0);font-size:11px;color:@text;"
        "background-color:@window;border-style: solid; border-color: rgb(55,63,61); border-width: 0px 2px "
        "2px "
        "2px;}QComboBox "
        "QAbstractItemView{outline:0px;selection-background-color:rgb(0,0,0);background-color:@window;"
        "color:@text;border: 2px solid rgb(55,63,61);}QComboBox::drop-down{outline:0px;selection-"
        "background-color:rgb(0,0,0);border-width:0px;border-left:2px solid rgb(55,63,61);}QComboBox::down-arrow{"
        "image:url(:/gui/combobox/arrow.png);width:20;}@tooltip"));
    // activated fires only on a user's choice, not on setEditText, so this path always emits
    // view_chosen.
    connect(zoom_combobox, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const float zoom = zoom_combobox->itemData(index).toFloat();
        view->set_zoom_level(zoom);
        if (zoom_chosen_function) zoom_chosen_function(zoom);
        emit view_chosen();
    });
    controls->addWidget(zoom_combobox);

    button_100 = new QPushButton(QStringLiteral("1:1"));
    button_100->setToolTip(QCoreApplication::translate(
        "kv::navigator_zoom_widget",
        "Set the viewport zoom level to 100%\n(each image pixel has the size of a screen pixel, \"1:1\")"));
    button_100->setStyleSheet(
        QStringLiteral(
            "QPushButton{font-size:11px;border-style: solid; border-color: rgb(55,63,61); border-width: 0px 2px 2px "
            "0px;}") +
        theme::tooltip());
    button_100->setFixedSize(31, 18);
    // The user's click and zoom_to_100_percent share this handler; only the user's click emits
    // view_chosen.
    connect(button_100, &QPushButton::clicked, this, [this] {
        view->set_zoom_level(1);
        if (zoom_chosen_function) zoom_chosen_function(1);
        if (!clicking_for_program_) emit view_chosen();
    });
    controls->addWidget(button_100);

    button_fit =
        new QPushButton(QCoreApplication::translate("kv::navigator_zoom_widget", "Fit", "Button in Navigator panel"));
    button_fit->setToolTip(QCoreApplication::translate("kv::navigator_zoom_widget", "Fix the image into the viewport"));
    button_fit->setStyleSheet(
        QStringLiteral(
            "QPushButton{font-size:11px;border-style: solid; border-color: rgb(55,63,61); border-width: 0px 2px 2px "
            "0px; padding: 0em 0.5em 0em 0.5em;}") +
        theme::tooltip());
    button_fit->setFixedHeight(18);
    // Fit emits view_changed itself, whether or not the zoom percentage changes.
    connect(button_fit, &QPushButton::clicked, this, [this] {
        view->fit_image(true);
        emit view_changed();
        if (!clicking_for_program_) emit view_chosen();
    });
    controls->addWidget(button_fit);

    // The fader works in percent: set_zoom_level gives it zoom times 100 and its handler divides
    // by 100, so 250 means a zoom of 2.5.
    zoom_fader = new fader_small(10, 1000, 100, false);
    zoom_fader->setToolTip(
        QCoreApplication::translate("kv::navigator_zoom_widget", "Move to change the viewport zoom level"));
    // The fader reports only a person's moves: set_zoom_level sets it silently.
    zoom_fader->value_changed_function = [this](float value) {
        view->set_zoom_level(value / 100);
        if (zoom_chosen_function) zoom_chosen_function(value / 100);
        emit view_chosen();
    };
    controls->addWidget(zoom_fader);
    controls->addStretch();

    background_dial = new kv::dial(0, 255, 0);
    background_dial->setToolTip(
        QCoreApplication::translate("kv::navigator_zoom_widget", "Change the background brightness of the viewport"));
    background_dial->setFixedSize(77, 61);
    grid->addWidget(background_dial, 0, 1, Qt::AlignHCenter);
    // Each dial move sets the view's gray level, paints the overview background in the same gray
    // and saves the value, so the next panel starts with it.
    background_dial->value_changed_function = [this](float v) {
        view->set_background_grayscale(v);
        navigation->set_background_color(QColor(int(v), int(v), int(v)));
        QSettings().setValue(QStringLiteral("view_background_color"), double(v));
    };
    // The image is loaded once, on the first paint, and then shared by every dial; the offsets the
    // dial hands in are shifted by 20 and 6.
    background_dial->paint_function = [](QPainter& painter, int& dx, int& dy) {
        static const QImage background(QStringLiteral(":/gui/poti/background.png"));
        painter.drawImage(0, 0, background);
        dx += 20;
        dy += 6;
    };

    if (external_view_function) {
        button_external_view = new button_dark();
        button_external_view->set_icon(QStringLiteral(":/gui/graphics_view/external_view.png"), -1, -1,
                                       theme::icon_hover, theme::icon_normal);
        button_external_view->setToolTip(QCoreApplication::translate(
            "kv::navigator_zoom_widget",
            "Open the external view.\nThe external view is a window that mirrors the viewport. It can be used "
            "e.g. to display a preview to the customer."));
        button_external_view->setFixedSize(31, 31);
        grid->addWidget(button_external_view, 1, 1, Qt::AlignHCenter);
        // The function is checked again at click time because it is a public member and can be
        // cleared after construction.
        connect(button_external_view, &QPushButton::clicked, this, [this] {
            if (external_view_function) external_view_function();
        });
    }

    // The saved gray is set after the dial's handler is in place; it is 64 when nothing is stored.
    background_dial->setValue_float(
        static_cast<float>(QSettings().value(QStringLiteral("view_background_color"), 64).toInt()));

    // A second route from the view into this panel, alongside the zoom_level_changed connection.
    view->view->zoom_function = [this](float zoom) { set_zoom_level(zoom); };
}

void navigator_zoom_widget::zoom_to_100_percent() {
    // QScopedValueRollback restores the flag when the function returns. The flag is therefore true
    // only while the direct clicked handlers run.
    const QScopedValueRollback<bool> program(clicking_for_program_, true);
    emit button_100->clicked();
}

void navigator_zoom_widget::zoom_to_fit() {
    const QScopedValueRollback<bool> program(clicking_for_program_, true);
    emit button_fit->clicked();
}

bool navigator_zoom_widget::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on unchanged, so the overview still handles the press itself.
    if (event->type() == QEvent::MouseButtonPress && watched == navigation->viewport()) emit view_chosen();
    return QWidget::eventFilter(watched, event);
}

void navigator_zoom_widget::set_zoom_level(float zoom) {
    // For example, a zoom of 0.005 gives p = 0.5, shown as "0.5%", and a zoom of 2.5 shows "250%".
    // Below 1% one decimal is kept so that a tiny zoom does not read as 0%.
    const float p = zoom * 100;
    zoom_fader->set_value(p, false);
    zoom_combobox->setEditText((p < 1 ? QString::number(double(p), 'f', 1) : QString::number(double(p), 'f', 0)) +
                               QStringLiteral("%"));
    float& last = last_percentage();
    // The float comparison is exact, so any change in p, even a fraction, emits view_changed,
    // while the same zoom reported twice does not.
    if (p != last) emit view_changed();
    last = p;
}

}  // namespace kv
