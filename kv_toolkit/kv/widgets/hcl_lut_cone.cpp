// The editor's construction, layout, point adding, the visibility of the
// point controls and the automatic radii. The tools are in
// hcl_lut_cone_tools.cpp, the controls of the selected point in
// hcl_lut_cone_controls.cpp.
#include "kv/widgets/hcl_lut_cone.h"

#include "kv/cone_auto_radius.h"
#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/theme.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace kv {

namespace {

// A path with its colouring: multicolor selects the multicolour setter; a null path is allowed
// only for the checked icon and then sets none.
struct icon_choice {
    const char* path;
    bool multicolor;
};

// The button looks: the kit's default, a flag button that shows its state
// through its checked icon, and a fall-off button framed while checked.
enum class look { plain, flag, framed };

// One tool or control button without text; icons centred.
button_dark* make_button(QWidget* parent, int width, int height, icon_choice icon, icon_choice checked_icon,
                         bool checkable, look style, const QString& tooltip) {
    auto* b = new button_dark(parent);
    b->setFixedSize(width, height);
    b->setCheckable(checkable);
    // look::plain keeps the kit's default; flag and framed both call set_style and differ only in
    // its first argument.
    if (style != look::plain) b->set_style(style == look::framed, false, false, true);
    if (icon.multicolor)
        b->set_multicolor_icon(icon.path, -1, -1, theme::icon_hover, theme::icon_normal);
    else
        b->set_icon(icon.path, -1, -1, theme::icon_hover, theme::icon_normal);
    if (checked_icon.path) {
        if (checked_icon.multicolor)
            b->set_multicolor_checked_icon(checked_icon.path, -1, -1, theme::icon_hover, theme::icon_normal);
        else
            b->set_checked_icon(checked_icon.path, -1, -1, theme::icon_hover, theme::icon_normal);
    }
    b->setToolTip(tooltip);
    return b;
}

// A colour swatch: a plain button whose style sheet carries the colour.
button* make_swatch(QWidget* parent, const QString& tooltip) {
    // The swatch is built without parent, then parented, and starts white; its colour lives only
    // in the style sheet.
    auto* swatch = new button(nullptr, QRect());
    swatch->setParent(parent);
    swatch->setFixedSize(23, 22);
    hcl_lut_cone::style_color_widget(swatch, 255, 255, 255);
    swatch->setToolTip(tooltip);
    return swatch;
}

lineedit* make_field(QWidget* parent, int minimum, int maximum) {
    auto* field = new lineedit(QStringLiteral("0"), parent);
    field->setFixedWidth(30);
    // The validator is a child of the field, so it is deleted with it, and it limits typing to
    // integers in minimum..maximum.
    field->setValidator(new QIntValidator(minimum, maximum, field));
    return field;
}

fader_medium* make_fader(QWidget* parent, double minimum, double maximum, double default_value,
                         const QString& tooltip) {
    auto* f = new fader_medium(minimum, maximum, default_value, false);
    f->setParent(parent);
    f->setToolTip(tooltip);
    return f;
}

}  // namespace

// Construction order: widgets, then the cone and its initial points, then the view, then layout
// and connections. The layout needs the view and widgets in place, and the connections need the
// layout.
hcl_lut_cone::hcl_lut_cone(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(5);
    setStyleSheet(theme::sheet("color: @text;background-color: @window;font-size: 12px;"));

    // The controls exist before the first point arrives: adding a point
    // repaints the editor, and the paint decides their visibility.
    build_widgets();

    cone = new huvola(QPixmap(QStringLiteral(":/gui/huvola/huvola.png")), this);
    // The scene gets no parent; the destructor deletes it, and with it the cone and points.
    scene = new QGraphicsScene();
    scene->addItem(cone);

    // Three grey points (equal channels) with their stored radii. With update_auto_radii's mapping
    // a radius of 40061 shows as fader sqrt(40061)*2048, about 409900, and field int(200.15)/2 =
    // 100.
    const struct {
        int grey;
        int radius;
    } initial_points[] = {{69, 22930}, {128, 40061}, {199, 40061}};
    for (const auto& p : initial_points) {
        auto point = std::make_shared<hcl_lut_cone_item>(cone, p.grey, p.grey, p.grey);
        point->radius = p.radius;
        // Not silent, so each add repaints now; view is not set up yet here, which cone_view_scale
        // allows for.
        add(point, false);
    }

    // Zoom is off; the scene rectangle equals the fixed view size of 440 by 338, and with both
    // scroll bars off and disabled the cone stays where it is drawn.
    view = new graphics_view(nullptr, false);
    view->setParent(this);
    view->setScene(scene);
    view->setDragMode(QGraphicsView::NoDrag);
    // Mode 2 fills the content with black.
    view->background_mode = 2;
    view->setSceneRect(0, 0, 440, 338);
    view->setStyleSheet("background-color:#000;");
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalScrollBar()->setEnabled(false);
    view->verticalScrollBar()->setEnabled(false);
    view->setFrameStyle(0);
    view->setFixedSize(440, 338);
    // The view is put beneath its sibling widgets in the stacking order.
    view->lower();
    grid->addWidget(view, 0, 0, 1, 2, Qt::AlignCenter);
    update();
    cone->update();

    build_layout();
    connect_tools();
    connect_controls();
}

// Hooks are cleared before anything is deleted, so that no callback reaches the editor while it is
// being torn down.
hcl_lut_cone::~hcl_lut_cone() {
    request_color_pick = nullptr;
    new_point_added_from_color_picker = nullptr;
    // The child widgets outlive this body: hiding the window moves the focus
    // and a focused field would still report its edit, to an editor without
    // a scene. Points kept elsewhere must not call back into it either.
    for (QLineEdit* field : findChildren<QLineEdit*>()) QObject::disconnect(field, nullptr, nullptr, nullptr);
    // Every fader hook is cleared, as the faders are destroyed only after this body returns.
    for (fader* f : findChildren<fader*>()) {
        f->value_changed_function = nullptr;
        f->press_function = nullptr;
        f->release_function = nullptr;
        f->right_click_function = nullptr;
        f->paint_function = nullptr;
    }
    // Points are shared pointers and may outlive the editor, so their hook, which captures this,
    // is cleared.
    for (const auto& point : cone->points) point->on_change = nullptr;
    // The scene has no parent; it takes the cone item and the points with it
    // and detaches itself from the view.
    delete scene;
    scene = nullptr;
    // The cone item was owned by the scene and is already gone, so only the pointer is cleared.
    cone = nullptr;
}

void hcl_lut_cone::build_widgets() {
    // The radius fader holds sqrt(radius)*2048 and its field sqrt(radius)/2, so the field is the
    // fader divided by 4096: 4096..1048576 matches 1..256, and radius 262144 gives 1048576 and
    // 256.
    fader_radius =
        make_fader(this, 4096, 1048576, 65535,
                   QCoreApplication::translate("kv::hcl_lut_cone", "Sets the influence radius of the selected point."));
    lineedit_radius = make_field(this, 1, 256);
    fader_target_hue = make_fader(
        this, 0, 359, 180,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the hue of the selected point's target color."));
    lineedit_target_hue = make_field(this, 0, 359);
    fader_target_chroma = make_fader(
        this, 0, 100, 50,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the chroma of the selected point's target color."));
    lineedit_target_chroma = make_field(this, 0, 100);
    fader_target_luminance = make_fader(
        this, 0, 100, 50,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the luminance of the selected point's target color."));
    lineedit_target_luminance = make_field(this, 0, 100);
    fader_source_hue = make_fader(
        this, 0, 359, 180,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the hue of the selected point's source color."));
    lineedit_source_hue = make_field(this, 0, 359);
    fader_source_chroma = make_fader(
        this, 0, 100, 50,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the chroma of the selected point's source color."));
    lineedit_source_chroma = make_field(this, 0, 100);
    fader_source_luminance = make_fader(
        this, 0, 100, 50,
        QCoreApplication::translate("kv::hcl_lut_cone", "Sets the luminance of the selected point's source color."));
    lineedit_source_luminance = make_field(this, 0, 100);

    // A choice with no path, for buttons that have no separate checked icon.
    const icon_choice none{nullptr, false};
    button_pipette_new =
        make_button(this, 23, 22, {":/images/icon_pipette_plus.png", false}, none, true, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Create a new point by picking a color."));
    button_2way =
        make_button(this, 33, 22, {":/images/farbkreise_2-way.png", true}, none, false, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone",
                                                "Adds points for a 2 way color correction (other points are kept)."));
    button_3way =
        make_button(this, 46, 22, {":/images/farbkreise_3-way.png", true}, none, false, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone",
                                                "Adds points for a 3 way color correction (other points are kept)."));
    button_undo = make_button(this, 23, 22, {":/images/icon_undo.png", false}, none, false, look::plain,
                              QCoreApplication::translate("kv::hcl_lut_cone", "Undo the last change to the cone."));
    button_redo =
        make_button(this, 23, 22, {":/images/icon_redo.png", false}, none, false, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Redo the last undone change to the cone."));

    button_pipette_source =
        make_button(this, 23, 22, {":/images/icon_pipette.png", false}, none, true, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Select a new source color by picking a color."));
    button_color_source = make_swatch(
        this, QCoreApplication::translate("kv::hcl_lut_cone", "Select a new source color with a color dialog."));
    button_pipette_target =
        make_button(this, 23, 22, {":/images/icon_pipette.png", false}, none, true, look::plain,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Select a new target color by picking a color."));
    button_color_target = make_swatch(
        this, QCoreApplication::translate("kv::hcl_lut_cone", "Select a new target color with a color dialog."));

    button_influence = make_button(
        this, 23, 22, {":/images/icon_mask_inactive.png", true}, {":/images/icon_mask_active.png", false}, true,
        look::flag,
        QCoreApplication::translate("kv::hcl_lut_cone", "Shows all colors affected by the selected point."));
    // Checked shows the inactive eye, so a checked button marks a disabled point.
    button_enable =
        make_button(this, 23, 22, {":/images/icon_eye_active.png", false}, {":/images/icon_eye_inactive.png", true},
                    true, look::flag, QCoreApplication::translate("kv::hcl_lut_cone", "Disables the selected point."));
    button_auto_radius =
        make_button(this, 23, 22, {":/images/auto_radius_disabled.png", true}, {":/images/auto_radius.png", false},
                    true, look::flag,
                    QCoreApplication::translate(
                        "kv::hcl_lut_cone",
                        "Sets this point to have an automatic radius that goes up to the nearest other point."));
    button_delete = make_button(this, 23, 22, {":/gui/icons_round_buttons/trash.png", false}, none, false, look::plain,
                                QCoreApplication::translate("kv::hcl_lut_cone", "Deletes the selected point."));
    button_auto_radius_all =
        make_button(this, 23, 22, {":/images/auto_radius_all_disabled.png", true},
                    {":/images/auto_radius_all.png", false}, true, look::flag,
                    QCoreApplication::translate(
                        "kv::hcl_lut_cone",
                        "Sets all points to have an automatic radius that goes up to the nearest other point."));
    button_delete_all = make_button(this, 23, 22, {":/images/icon_reset.png", false}, none, false, look::plain,
                                    QCoreApplication::translate("kv::hcl_lut_cone", "Deletes all points."));

    button_falloff_linear =
        make_button(this, 19, 19, {":/images/falloff_linear.png", false}, none, true, look::framed,
                    QCoreApplication::translate("kv::hcl_lut_cone",
                                                "Sets the falloff type of this point to smooth/linear (default)."));
    button_falloff_strong =
        make_button(this, 19, 19, {":/images/falloff_constant.png", false}, none, true, look::framed,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Sets the falloff type of this point to strong."));
    button_falloff_steep =
        make_button(this, 19, 19, {":/images/falloff_smooth.png", false}, none, true, look::framed,
                    QCoreApplication::translate("kv::hcl_lut_cone", "Sets the falloff type of this point to steep."));
}

void hcl_lut_cone::build_layout() {
    // The grid made in the constructor with this as parent is the widget's layout; the static_cast
    // relies on that.
    auto* grid = static_cast<QGridLayout*>(layout());

    auto* tools = new QHBoxLayout();
    tools->setContentsMargins(10, 0, 10, 10);
    tools->setSpacing(5);
    auto* tools_left = new QHBoxLayout();
    tools_left->setContentsMargins(0, 0, 0, 0);
    tools_left->setSpacing(5);
    auto* tools_right = new QHBoxLayout();
    tools_right->setContentsMargins(0, 0, 0, 0);
    tools_right->setSpacing(5);
    // Both halves get stretch 1, so the tool row is split evenly.
    tools->addLayout(tools_left, 1);
    tools->addLayout(tools_right, 1);
    for (QWidget* w : {button_pipette_new, button_2way, button_3way}) tools_left->addWidget(w);
    // The stretch pushes undo and redo to the right end of the left half.
    tools_left->addStretch();
    tools_left->addWidget(button_undo);
    tools_left->addWidget(button_redo);
    for (QWidget* w : {button_auto_radius, button_influence, button_enable, button_delete}) tools_right->addWidget(w);
    tools_right->addStretch();
    tools_right->addWidget(button_auto_radius_all);
    tools_right->addWidget(button_delete_all);
    grid->addLayout(tools, 1, 0, 1, 2);

    auto* source = new QGridLayout();
    source->setContentsMargins(0, 0, 5, 0);
    source->setHorizontalSpacing(5);
    source->setVerticalSpacing(0);
    // Column 2 takes the spare width, so the pipette, aligned right, sits against the swatch in
    // column 3.
    source->setColumnStretch(2, 1);
    // Each of rows 0 to 5 is at least 22 px, the height of the buttons and swatches.
    for (int row = 0; row <= 5; ++row) source->setRowMinimumHeight(row, 22);
    source->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "Source"), this), 0, 1);
    source->addWidget(button_pipette_source, 0, 2, Qt::AlignRight);
    source->addWidget(button_color_source, 0, 3);
    source->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "H"), this), 1, 0);
    source->addWidget(fader_source_hue, 1, 1, 1, 3);
    source->addWidget(lineedit_source_hue, 1, 4);
    source->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "C"), this), 2, 0);
    source->addWidget(fader_source_chroma, 2, 1, 1, 3);
    source->addWidget(lineedit_source_chroma, 2, 4);
    source->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "L"), this), 3, 0);
    source->addWidget(fader_source_luminance, 3, 1, 1, 3);
    source->addWidget(lineedit_source_luminance, 3, 4);
    auto* falloff = new QHBoxLayout();
    falloff->setContentsMargins(0, 0, 0, 0);
    falloff->setSpacing(5);
    falloff->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "Radius:"), this));
    falloff->addSpacing(10);
    falloff->addWidget(button_falloff_linear);
    falloff->addWidget(button_falloff_steep);
    falloff->addWidget(button_falloff_strong);
    falloff->addStretch();
    // Falloff buttons and the radius fader take rows 4 and 5 beneath H, C and L, in the same
    // columns as the faders.
    source->addLayout(falloff, 4, 1, 1, 3);
    source->addWidget(fader_radius, 5, 1, 1, 3);
    source->addWidget(lineedit_radius, 5, 4);
    grid->addLayout(source, 2, 0);

    auto* target = new QGridLayout();
    target->setContentsMargins(0, 0, 0, 0);
    target->setHorizontalSpacing(5);
    target->setVerticalSpacing(0);
    // Column 4 and row 4 hold nothing; their stretch takes the spare space, so the target controls
    // stay at the top left of their cell.
    target->setColumnStretch(1, 1);
    target->setColumnStretch(4, 1);
    target->setRowStretch(4, 1);
    for (int row = 0; row <= 3; ++row) target->setRowMinimumHeight(row, 22);
    target->addWidget(new QLabel(QCoreApplication::translate("kv::hcl_lut_cone", "Target"), this), 0, 0);
    target->addWidget(button_pipette_target, 0, 1, Qt::AlignRight);
    target->addWidget(button_color_target, 0, 2);
    target->addWidget(fader_target_hue, 1, 0, 1, 3);
    target->addWidget(lineedit_target_hue, 1, 3);
    target->addWidget(fader_target_chroma, 2, 0, 1, 3);
    target->addWidget(lineedit_target_chroma, 2, 3);
    target->addWidget(fader_target_luminance, 3, 0, 1, 3);
    target->addWidget(lineedit_target_luminance, 3, 3);
    grid->addLayout(target, 2, 1);
}

void hcl_lut_cone::add(std::shared_ptr<hcl_lut_cone_item> point, bool silent) {
    // The hook captures this; the destructor clears it on every point in cone->points.
    point->on_change = [this] { point_changed(); };
    if (point->isSelected()) {
        // A preset may carry a selected point; the controls show it once the
        // point has settled in the scene. The timer must not keep it alive.
        std::weak_ptr<hcl_lut_cone_item> weak = point;
        // The 1 ms timer runs after cone->add below has placed the point. With this as context it
        // is dropped if the editor goes first, and through the weak pointer nothing runs if the
        // point has gone.
        QTimer::singleShot(1, this, [weak] {
            if (auto p = weak.lock())
                if (p->on_change) p->on_change();
        });
    }
    cone->add(std::move(point), silent);
    // A silent add only schedules a paint; otherwise repaint paints at once, so paintEvent sets
    // the controls' visibility before add returns.
    if (silent)
        update();
    else
        repaint();
}

void hcl_lut_cone::cone_changed() {
    // The cone's hook is optional; an empty one is skipped.
    if (cone->on_change) cone->on_change();
}

hcl_lut_cone_item* hcl_lut_cone::selected_point() const {
    // The first selected item that is a point is returned; any other selected item is skipped, and
    // nullptr means nothing of that kind is selected.
    for (QGraphicsItem* item : scene->selectedItems())
        if (auto* point = dynamic_cast<hcl_lut_cone_item*>(item)) return point;
    return nullptr;
}

float& hcl_lut_cone::value(cone_value which) {
    switch (which) {
        case cone_value::target_hue:
            return target_hue;
        case cone_value::target_luminance:
            return target_luminance;
        case cone_value::target_chroma:
            return target_chroma;
        case cone_value::source_hue:
            return source_hue;
        case cone_value::source_luminance:
            return source_luminance;
        case cone_value::source_chroma:
            // source_chroma leaves the switch and reaches the return below, which also covers any
            // value outside the enum, so every path returns a reference.
            break;
    }
    return source_chroma;
}

double hcl_lut_cone::cone_view_scale() const {
    // While view is null the scale is taken as 1.
    return view ? view->transform().m11() : 1.0;
}

void hcl_lut_cone::show_radius_controls(bool auto_radius) {
    // An automatic radius is computed, so the manual fader and field are disabled; the button is
    // shown here, and paintEvent hides it again when nothing is selected.
    fader_radius->setEnabled(!auto_radius);
    lineedit_radius->setEnabled(!auto_radius);
    button_auto_radius->setChecked(auto_radius);
    button_auto_radius->show();
}

void hcl_lut_cone::update_auto_radii() {
    // The all button is synced only when refresh_auto_radii returns a value.
    if (const std::optional<bool> all = refresh_auto_radii(cone->points)) button_auto_radius_all->setChecked(*all);
    hcl_lut_cone_item* point = selected_point();
    // While the radius slider is held, the values are not written back, so the drag is not
    // overridden.
    if (!point || fader_radius->isSliderDown()) return;
    // Radii below 2 are shown as 1. Radius 22930 gives fader about 310100 and field int(151.4)/2 =
    // 75.
    const int r = point->radius < 2 ? 1 : point->radius;
    fader_radius->set_value(std::sqrt(float(r)) * 2048.0f, false);
    lineedit_radius->setText(QString::number(int(std::sqrt(float(r))) / 2));
}

void hcl_lut_cone::style_color_widget(QWidget* widget, int r, int g, int b) {
    const QString sheet =
        (QStringLiteral("QPushButton{border:1px solid black;background-color:rgb(%1,%2,%3);}") + theme::tooltip())
            .arg(r)
            .arg(g)
            .arg(b);
    // Every drag step restyles both swatches; an unchanged sheet need not be
    // parsed and polished again.
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void hcl_lut_cone::selected_point_distance_increase_modified(float) {}

void hcl_lut_cone::selected_point_distance_increase_original(float) {}

void hcl_lut_cone::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}

void hcl_lut_cone::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}

void hcl_lut_cone::keyPressEvent(QKeyEvent* event) {
    // Delete and Backspace take the same path as a click on the delete button, then the base
    // handler runs.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) button_delete->click();
    QWidget::keyPressEvent(event);
}

void hcl_lut_cone::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Visibility is set on every paint: the point controls show only while something in the scene
    // is selected.
    const bool any_selected = !scene->selectedItems().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{fader_radius,
                                                      fader_target_hue,
                                                      fader_target_chroma,
                                                      fader_target_luminance,
                                                      fader_source_hue,
                                                      fader_source_chroma,
                                                      fader_source_luminance,
                                                      lineedit_target_hue,
                                                      lineedit_target_chroma,
                                                      lineedit_target_luminance,
                                                      lineedit_source_hue,
                                                      lineedit_source_chroma,
                                                      lineedit_source_luminance,
                                                      button_pipette_source,
                                                      button_color_source,
                                                      button_pipette_target,
                                                      button_color_target,
                                                      button_falloff_linear,
                                                      button_falloff_steep,
                                                      button_falloff_strong,
                                                      lineedit_radius,
                                                      button_delete,
                                                      button_enable,
                                                      button_influence,
                                                      button_auto_radius})
        w->setVisible(any_selected);
}

void hcl_lut_cone::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

// Returns 0 while value + delta stays below 65536 and not below 0. Otherwise it returns delta over
// the room left toward the bound crossed, whose size is above 1. Value 65000 with delta 1000 gives
// s 66000 and 1000/535, about 1.87; value 100 with delta -300 gives s -200 and -3.
float max_factor(int value, float delta) {
    const float s = float(value) + delta;
    if (s >= 65536.0f) return delta / float(65535 - value);
    if (s < 0.0f) return delta / float(value);
    return 0.0f;
}

}  // namespace kv
