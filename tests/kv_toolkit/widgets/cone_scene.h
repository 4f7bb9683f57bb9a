#pragma once
// A cone editor's scene without the editor: the cone item and its points in
// a graphics view of the editor's size (440 x 338, no frame, no scroll
// bars), and a stand-in editor that records what the items ask of it. Mouse
// events go through the view as a person's would.

#include "kv/cone_editor.h"
#include "kv/cone_item.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

#include <memory>
#include <string>

namespace cone_test {

class recording_editor : public kv::cone_editor {
public:
    float& value(kv::cone_value which) override;
    double cone_view_scale() const override;
    void show_radius_controls(bool auto_radius) override;

    float target_hue = 0;
    float target_luminance = 0;
    float target_chroma = 0;
    float source_hue = 0;
    float source_luminance = 0;
    float source_chroma = 0;
    QGraphicsView* view = nullptr;
    int radius_control_calls = 0;
    bool radius_controls_auto = false;
};

// A uniform cone picture, so that pixels of the drawing stand out.
QPixmap plain_pixmap(QColor fill);
// The cone image of the program.
QPixmap cone_pixmap();

struct cone_scene {
    explicit cone_scene(const QPixmap& pixmap = plain_pixmap(QColor(64, 64, 64)));
    ~cone_scene();

    // A point made from an 8-bit colour, added quietly; optionally selected.
    std::shared_ptr<kv::hcl_lut_cone_item> add(int r, int g, int b, bool selected = false);
    // The editor's delete: the point leaves the scene and the list.
    void remove(const std::shared_ptr<kv::hcl_lut_cone_item>& point);
    void remove_all();

    // Paints the view as the screen would (every item's paint runs) and
    // returns what it shows.
    QImage render();
    // Lets the event loop run the pending zero-delay work.
    static void settle();

    // Where an item appears in the view.
    QPoint at(const QGraphicsItem* item) const;

    // Real mouse events on the view's viewport. A move carries the left
    // button and the given modifiers.
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier);
    void move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier);
    void release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Press at from, one move per step, release at the last place.
    void drag(QPoint from, QPoint by, int steps, Qt::KeyboardModifiers m = Qt::NoModifier);

    QGraphicsScene scene;
    recording_editor editor;
    kv::huvola* cone;  // owned by the scene
    std::unique_ptr<QGraphicsView> view;
    // Hook calls in order: "point" for a point's hook, "cone" for the cone's.
    std::string calls;
};

// Brightness 0..255 of a pixel (mean of the channels).
int brightness(QRgb p);

}  // namespace cone_test
