// The tool row under the cone: new points from a picked colour or a grey set,
// the flags of the selected point, automatic radii, deleting and undo/redo.
#include "kv/widgets/hcl_lut_cone.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/lineedit.h"

#include <QGraphicsScene>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

// The grey sets count a point as present when colours and radius match;
// fall-off and flags do not count.
bool same_point(const hcl_lut_cone_item& a, const hcl_lut_cone_item& b) {
    return a.color_original == b.color_original && a.color_modified == b.color_modified && a.radius == b.radius;
}

}  // namespace

// Each connection uses the button as its context object, so it ends when the button is destroyed.
// Each is direct, so the handler runs inside the click emission. The two grey sets pass pairs of
// grey level and radius, as add_grey_points reads them.
void hcl_lut_cone::connect_tools() {
    // Turns a member-function pointer into a click handler; the slots take no arguments, so the
    // checked state carried by clicked is dropped.
    const auto on_click = [this](QAbstractButton* b, void (hcl_lut_cone::*slot)()) {
        connect(b, &QAbstractButton::clicked, b, [this, slot] { (this->*slot)(); }, Qt::DirectConnection);
    };
    on_click(button_pipette_new, &hcl_lut_cone::pipette_new_point_clicked);
    connect(button_2way, &QAbstractButton::clicked, button_2way,
            [this] { add_grey_points({{58, 54000}, {186, 57000}}); }, Qt::DirectConnection);
    connect(button_3way, &QAbstractButton::clicked, button_3way,
            [this] { add_grey_points({{71, 22930}, {128, 40061}, {199, 40061}}); }, Qt::DirectConnection);
    // Undo and redo are not handled here; the widget only re-emits them as its own signals for the
    // owner to act on.
    connect(button_undo, &QAbstractButton::clicked, button_undo, [this] { emit undo_clicked(); },
            Qt::DirectConnection);
    connect(button_redo, &QAbstractButton::clicked, button_redo, [this] { emit redo_clicked(); },
            Qt::DirectConnection);
    on_click(button_auto_radius, &hcl_lut_cone::auto_radius_clicked);
    on_click(button_influence, &hcl_lut_cone::influence_clicked);
    on_click(button_enable, &hcl_lut_cone::enable_clicked);
    on_click(button_delete, &hcl_lut_cone::delete_clicked);
    on_click(button_auto_radius_all, &hcl_lut_cone::auto_radius_all_clicked);
    on_click(button_delete_all, &hcl_lut_cone::delete_all_clicked);
}

// A pick is requested only while the pipette button is checked and request_color_pick is set; the
// colour arrives later through new_point_picked.
void hcl_lut_cone::pipette_new_point_clicked() {
    if (button_pipette_new->isChecked() && request_color_pick)
        request_color_pick([this](pixel_argb color) { new_point_picked(color); }, true);
}

// The new point becomes the only selected one and takes its automatic-radius flag from the all
// button. The pipette is unchecked so the next click starts a new pick. The radius fader and line
// edit are disabled while the radius is automatic, and update_auto_radii runs before cone_changed.
void hcl_lut_cone::new_point_picked(pixel_argb color) {
    auto point = std::make_shared<hcl_lut_cone_item>(cone, color.r(), color.g(), color.b());
    point->auto_radius = button_auto_radius_all->isChecked();
    add(point, false);
    scene->clearSelection();
    point->setSelected(true);
    button_pipette_new->setChecked(false);
    if (point->on_change) point->on_change();
    remember_values(*point);
    if (new_point_added_from_color_picker) new_point_added_from_color_picker();
    button_auto_radius->show();
    button_auto_radius->setChecked(point->auto_radius);
    fader_radius->setEnabled(!point->auto_radius);
    lineedit_radius->setEnabled(!point->auto_radius);
    update_auto_radii();
    cone_changed();
}

// All candidates are built first and compared only with points already in the cone, so a grey
// repeated inside one set would be added twice. Pressing the same set again adds nothing while the
// earlier points keep those colours and radii.
void hcl_lut_cone::add_grey_points(std::initializer_list<std::pair<int, int>> greys) {
    std::vector<std::shared_ptr<hcl_lut_cone_item>> made;
    for (const auto& [grey, radius] : greys) {
        auto point = std::make_shared<hcl_lut_cone_item>(cone, grey, grey, grey);
        point->radius = radius;
        point->auto_radius = button_auto_radius_all->isChecked();
        made.push_back(std::move(point));
    }
    std::vector<bool> present(made.size(), false);
    for (const auto& existing : cone->points)
        for (size_t i = 0; i < made.size(); ++i)
            if (same_point(*existing, *made[i])) present[i] = true;
    for (size_t i = 0; i < made.size(); ++i)
        if (!present[i]) add(made[i], false);
    cone_changed();
}

// The radius controls follow the button even with no point selected; only a selected point's flag
// changes.
void hcl_lut_cone::auto_radius_clicked() {
    const bool automatic = button_auto_radius->isChecked();
    fader_radius->setEnabled(!automatic);
    lineedit_radius->setEnabled(!automatic);
    hcl_lut_cone_item* point = selected_point();
    if (!point) return;
    point->auto_radius = automatic;
    update();
    cone_changed();
}

void hcl_lut_cone::influence_clicked() {
    hcl_lut_cone_item* point = selected_point();
    if (!point) return;
    // Showing or hiding the influence also clears the disabled flag and unchecks the enable
    // button.
    point->show_influence = !point->show_influence;
    point->disabled = false;
    button_enable->setChecked(false);
    cone_changed();
}

void hcl_lut_cone::enable_clicked() {
    hcl_lut_cone_item* point = selected_point();
    if (!point) return;
    point->disabled = !point->disabled;
    cone_changed();
}

void hcl_lut_cone::delete_clicked() {
    hcl_lut_cone_item* point = selected_point();
    if (!point) return;
    // The list may hold the last reference: keep the point alive until it has
    // left both the list and the scene.
    std::shared_ptr<hcl_lut_cone_item> keep;
    auto& points = cone->points;
    const auto found =
        std::find_if(points.begin(), points.end(), [point](const auto& p) { return p.get() == point; });
    if (found != points.end()) {
        keep = *found;
        points.erase(found);
    }
    // The item leaves the scene only if it belongs to this one; keep.reset() afterwards may then
    // destroy it.
    if (point->scene() == scene) scene->removeItem(point);
    keep.reset();
    update();
    cone_changed();
}

// If any point has a manual radius, all become automatic; otherwise all become manual. With three
// points of which one is manual, all three turn automatic, and a second press turns all three
// manual. With no points the controls go to manual.
void hcl_lut_cone::auto_radius_all_clicked() {
    const auto& points = cone->points;
    bool automatic = false;
    if (!points.empty()) {
        automatic = std::any_of(points.begin(), points.end(), [](const auto& p) { return !p->auto_radius; });
        for (const auto& p : points) p->auto_radius = automatic;
    }
    button_auto_radius->setChecked(automatic);
    fader_radius->setEnabled(!automatic);
    lineedit_radius->setEnabled(!automatic);
    update();
    cone_changed();
}

void hcl_lut_cone::delete_all_clicked() {
    // Last to first, as the cone item releases its points.
    while (!cone->points.empty()) cone->points.pop_back();
    // The single-point radius button stays hidden until new_point_picked shows it again, and the
    // all button is reset.
    button_auto_radius->hide();
    button_auto_radius_all->setChecked(false);
    update();
    cone_changed();
}

}  // namespace kv
