#pragma once
// The colour-cone editor: the double cone with its points in a graphics view,
// a row of point tools under it, and two sections that show and edit the
// source and the target colour of the selected point with its radius and
// fall-off.
//
// The points live in the cone item (kv::huvola) inside the editor's scene;
// the editor adds points to it and edits them, and after every edit calls the
// cone item's on_change, which the owner binds to refreshing the automatic
// radii and the preview.
//
// The selected point is the first kv::hcl_lut_cone_item in the scene's list
// of selected items (source markers are selectable too and are skipped);
// every action on the selected point does nothing when there is none.
// GUI thread only.

#include "kv/cone_editor.h"
#include "kv/pixel.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QButtonGroup;
class QGraphicsScene;
class QLineEdit;

namespace kv {

class button;
class button_dark;
class fader;
class fader_medium;
class graphics_view;
class hcl_lut_cone_item;
class huvola;
class lineedit;

class hcl_lut_cone : public QWidget, public cone_editor {
    Q_OBJECT

public:
    explicit hcl_lut_cone(QWidget* parent);
    ~hcl_lut_cone() override;

    hcl_lut_cone(const hcl_lut_cone&) = delete;
    hcl_lut_cone& operator=(const hcl_lut_cone&) = delete;

    // Hands a point to the cone item; unless silent, the cone's on_change runs.
    // A point that arrives selected fills the controls 1 ms later. An add that
    // is not silent repaints the editor at once; a silent one, as each point
    // of a preset is, only asks for a paint: the caller that adds many points
    // repaints once when it is done, not once per point.
    void add(std::shared_ptr<hcl_lut_cone_item> point, bool silent);

    // Recomputes the automatic radii, checks the all-points button when every
    // point has an automatic radius, and shows the selected point's radius on
    // the radius fader and field (unless the fader is held down).
    void update_auto_radii();

    // What the cone's items ask of the editor.
    float& value(cone_value which) override;
    double cone_view_scale() const override;
    void show_radius_controls(bool auto_radius) override;

    // The first point in the scene's selection, or null.
    hcl_lut_cone_item* selected_point() const;

    // The look of the colour swatches.
    static void style_color_widget(QWidget* widget, int r, int g, int b);

    // Bound to the "+" and "-" keys; they change nothing.
    void selected_point_distance_increase_modified(float factor);
    void selected_point_distance_increase_original(float factor);

    // A fader's link to its partner while Ctrl moves both colours at once.
    struct fader_link {
        float last_value = -1.0f;
        hcl_lut_cone_item* last_point = nullptr;  // compared only, never followed
    };

    graphics_view* view = nullptr;
    QGraphicsScene* scene = nullptr;  // owned
    huvola* cone = nullptr;           // owned by the scene

    fader_medium* fader_radius = nullptr;
    lineedit* lineedit_radius = nullptr;
    fader_medium* fader_target_hue = nullptr;
    lineedit* lineedit_target_hue = nullptr;
    fader_medium* fader_target_chroma = nullptr;
    lineedit* lineedit_target_chroma = nullptr;
    fader_medium* fader_target_luminance = nullptr;
    lineedit* lineedit_target_luminance = nullptr;
    fader_medium* fader_source_hue = nullptr;
    lineedit* lineedit_source_hue = nullptr;
    fader_medium* fader_source_chroma = nullptr;
    lineedit* lineedit_source_chroma = nullptr;
    fader_medium* fader_source_luminance = nullptr;
    fader_link link_source_hue, link_target_hue, link_source_luminance, link_target_luminance, link_source_chroma,
        link_target_chroma;
    lineedit* lineedit_source_luminance = nullptr;

    button_dark* button_pipette_new = nullptr;
    button_dark* button_2way = nullptr;
    button_dark* button_3way = nullptr;
    button_dark* button_undo = nullptr;
    button_dark* button_redo = nullptr;
    button_dark* button_pipette_source = nullptr;
    button* button_color_source = nullptr;
    button_dark* button_pipette_target = nullptr;
    button* button_color_target = nullptr;
    button_dark* button_influence = nullptr;
    button_dark* button_enable = nullptr;
    button_dark* button_auto_radius = nullptr;
    button_dark* button_delete = nullptr;
    button_dark* button_auto_radius_all = nullptr;
    button_dark* button_delete_all = nullptr;
    button_dark* button_falloff_linear = nullptr;
    button_dark* button_falloff_strong = nullptr;
    button_dark* button_falloff_steep = nullptr;

    // Asks the owner to let the user pick a colour from the image; the flag
    // asks for the unmodified image while picking (the editor passes true).
    std::function<void(std::function<void(pixel_argb)>, bool)> request_color_pick;

    // The selected point's target and source hue (degrees), luminance and
    // chroma (percent) as the user last set them; the cone's items write them
    // too, through value(). A control that changes one component takes the
    // others from here, so they do not drift through the 16-bit RGB round
    // trip or the cone's clipping.
    float target_hue = 0;
    float target_luminance = 0;
    float target_chroma = 0;
    float source_hue = 0;
    float source_luminance = 0;
    float source_chroma = 0;
    QWidget* last_pressed_fader = nullptr;  // the chroma or luminance fader pressed last

    // Called after a pipette added or changed a point (an undo step).
    std::function<void()> new_point_added_from_color_picker = [] {};

    // The fall-off buttons are exclusive; owned by the editor.
    QButtonGroup* falloff_group = nullptr;

signals:
    void undo_clicked();
    void redo_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The handlers of the point controls.
    struct controls;
    friend struct controls;

    void build_widgets();
    void build_layout();
    void connect_tools();
    void connect_controls();

    // The cone's change hook, skipped while empty.
    void cone_changed();

    // Tools under the cone.
    void pipette_new_point_clicked();
    void new_point_picked(pixel_argb color);
    // Adds those of the grey points (value, radius) that the cone lacks.
    void add_grey_points(std::initializer_list<std::pair<int, int>> greys);
    void auto_radius_clicked();
    void influence_clicked();
    void enable_clicked();
    void delete_clicked();
    void auto_radius_all_clicked();
    void delete_all_clicked();

    // Controls of the selected point.
    void point_changed();
};

// delta / (65535 - value) when value + delta reaches 65536, delta / value
// when it falls below 0, else 0. Nothing in the program calls it.
float max_factor(int value, float delta);

}  // namespace kv
