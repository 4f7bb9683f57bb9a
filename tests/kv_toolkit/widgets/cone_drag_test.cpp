// Dragging cone points and source markers with real mouse events through a
// view of the editor's size: which colour changes and by how much, what the
// editor is told, and in which order the hooks run.
#include "cone_scene.h"

#include "kv/cone_geometry.h"
#include "kv/hcl.h"

#include <QGraphicsSceneWheelEvent>

#include <gtest/gtest.h>

namespace {

using cone_test::cone_scene;
using color = kv::bgra<unsigned short>;

struct hcl {
    int h, c, l;
};

hcl hcl_of(const color& c) {
    hcl v{};
    kv::rgb_to_hcl(c.r, c.g, c.b, v.h, v.c, v.l);
    return v;
}

color rgb_of(int h, int c, int l) {
    color out;
    kv::hcl_to_rgb_16<unsigned short>(h, c, l, out.r, out.g, out.b);
    return out;
}

// A point of the scene, painted once so that it sits at its colour.
struct dragged {
    cone_scene s;
    std::shared_ptr<kv::hcl_lut_cone_item> point;
    dragged(int r, int g, int b) : point(s.add(r, g, b)) { s.render(); }
    QPoint where() const { return s.at(point.get()); }
};

TEST(ConeDrag, PointPaintPlacesItAtItsTarget) {
    struct row {
        int r, g, b;
        QPointF at;
    };
    const row rows[] = {
        {255, 255, 255, {220, 7}},
        {0, 0, 0, {220, 337}},
        {255, 0, 0, {220, 131}},
        {0, 255, 0, {406.195f, 192.5f}},
    };
    for (const row& r : rows) {
        dragged d(r.r, r.g, r.b);
        EXPECT_NEAR(d.point->pos().x(), r.at.x(), 0.01) << r.r << "," << r.g << "," << r.b;
        EXPECT_NEAR(d.point->pos().y(), r.at.y(), 0.01) << r.r << "," << r.g << "," << r.b;
    }
    // A target changed behind its back is followed at the next paint.
    dragged d(255, 0, 0);
    d.point->color_modified = color{65535, 65535, 65535, 0};
    d.s.render();
    EXPECT_EQ(d.point->pos(), QPointF(220, 7));
}

TEST(ConeDrag, VerticalDragChangesTheTargetLuminance) {
    struct row {
        const char* what;
        int r, g, b;
        Qt::KeyboardModifiers m;
        int pixels_down;
        int expected_drop;
    };
    const row rows[] = {
        {"ten pixels down", 200, 100, 50, Qt::NoModifier, 10, 2225},
        {"ten pixels up", 20, 60, 90, Qt::NoModifier, -10, -2225},
        {"Shift, ten down", 255, 0, 0, Qt::ShiftModifier, 10, 223},  // 50000 -> 49777
    };
    for (const row& r : rows) {
        dragged d(r.r, r.g, r.b);
        const hcl before = hcl_of(d.point->color_modified);
        const color source = d.point->color_original;
        d.s.drag(d.where(), QPoint(0, r.pixels_down), 1, r.m);
        // Hue and chroma come back through the editor's whole degrees and
        // percent.
        EXPECT_EQ(d.point->color_modified,
                  rgb_of(before.h / 1000 * 1000, before.c / 1000 * 1000, before.l - r.expected_drop))
            << r.what;
        EXPECT_EQ(d.point->color_original, source) << r.what;
        EXPECT_EQ(d.s.calls, "point cone cone point ") << r.what << ": move, then release";
    }
    dragged red(255, 0, 0);
    ASSERT_EQ(hcl_of(red.point->color_modified).l, 50000);
    red.s.drag(red.where(), QPoint(0, 10), 1, Qt::ShiftModifier);
    EXPECT_EQ(red.point->color_modified, rgb_of(0, 100000, 49777));
}

TEST(ConeDrag, ManySmallMovesAddUp) {
    dragged d(128, 128, 128);
    const hcl before = hcl_of(d.point->color_modified);
    const double y_before = d.point->pos().y();
    d.s.drag(d.where(), QPoint(0, -1), 20);
    const hcl after = hcl_of(d.point->color_modified);
    // Each move rebuilds the colour in 16 bits, so the sum may lose a unit a step.
    EXPECT_NEAR(after.l - before.l, 20 * 222, 20);
    EXPECT_EQ(d.s.calls.size(), std::string("point cone ").size() * 21);
    d.s.render();
    // The point went up with its colour: 4440 units are 14.65 pixels.
    EXPECT_NEAR(d.point->pos().y(), y_before - 14.65, 0.1);
}

TEST(ConeDrag, ControlDragTurnsHueAndChroma) {
    dragged d(255, 0, 0);
    d.s.press(d.where());
    d.s.move(d.where() + QPoint(20, 0), Qt::ControlModifier);  // dx 10 after the factor 0.5
    EXPECT_EQ(d.point->color_modified, rgb_of(5710, 100498, 50000));
    EXPECT_EQ(d.s.editor.target_hue, 5.0f);
    EXPECT_EQ(d.s.editor.target_chroma, 100.0f);
    EXPECT_EQ(d.s.calls, "point cone ");
    d.s.release(d.where() + QPoint(20, 0));
    EXPECT_EQ(d.s.calls, "point cone cone point ");
}

TEST(ConeDrag, ControlDragToTheUpperLeftLeavesANegativeHue) {
    dragged d(255, 0, 0);
    const QPoint from = d.where();
    d.s.press(from);
    d.s.move(from + QPoint(-40, -20), Qt::ControlModifier);
    const kv::cone_hcl expected = kv::cone_drag_top_view(0, 100000, 50000, -20.0f, -10.0f);
    ASSERT_LT(expected.h, 0);
    EXPECT_EQ(d.s.editor.target_hue, float(expected.h / 1000));
    EXPECT_LT(d.s.editor.target_hue, 0.0f);
    EXPECT_GE(d.s.editor.target_hue, -90.0f);
    EXPECT_EQ(d.point->color_modified, rgb_of(expected.h + 360000, expected.c, 50000));
    // The release copies the values from the colour again: back in range.
    d.s.release(from + QPoint(-40, -20));
    EXPECT_GE(d.s.editor.target_hue, 0.0f);
}

TEST(ConeDrag, AltDragHoldsTheColourButCallsBothHooksEveryMove) {
    dragged d(30, 160, 90);
    const color target = d.point->color_modified;
    d.s.press(d.where());
    for (int i = 1; i <= 4; ++i) {
        d.s.move(d.where() + QPoint(5 * i, 7 * i), Qt::AltModifier);
        EXPECT_EQ(d.point->color_modified, target) << i;
    }
    EXPECT_EQ(d.s.calls, "point cone point cone point cone point cone ");
    const hcl v = hcl_of(target);
    EXPECT_EQ(d.s.editor.target_hue, float(v.h / 1000));
    EXPECT_EQ(d.s.editor.target_chroma, float(v.c / 1000));
}

TEST(ConeDrag, PressCopiesTheValuesAndShowsTheRadiusControls) {
    dragged d(200, 100, 50);
    d.point->color_original = rgb_of(240000, 40000, 30000);
    d.point->auto_radius = true;
    d.s.press(d.where());
    EXPECT_TRUE(d.point->pressed);
    EXPECT_TRUE(d.point->isSelected());
    EXPECT_EQ(d.s.calls, "") << "a press calls no hook";
    EXPECT_EQ(d.s.editor.radius_control_calls, 1);
    EXPECT_TRUE(d.s.editor.radius_controls_auto);
    const hcl t = hcl_of(d.point->color_modified);
    const hcl s = hcl_of(d.point->color_original);
    EXPECT_EQ(d.s.editor.target_hue, float(t.h / 1000));
    EXPECT_EQ(d.s.editor.target_chroma, float(t.c / 1000));
    EXPECT_EQ(d.s.editor.target_luminance, float(t.l / 1000));
    EXPECT_EQ(d.s.editor.source_hue, float(s.h / 1000));
    EXPECT_EQ(d.s.editor.source_chroma, float(s.c / 1000));
    EXPECT_EQ(d.s.editor.source_luminance, float(s.l / 1000));
    d.s.release(d.where());
    EXPECT_FALSE(d.point->pressed);
    EXPECT_EQ(d.s.calls, "cone point ");
}

// The marker drags the source colour and keeps its exact hue and chroma.
TEST(ConeDrag, MarkerDragChangesTheSource) {
    dragged d(200, 100, 50);
    d.point->setSelected(true);
    // Move the target out from under the marker first.
    d.s.drag(d.where(), QPoint(0, 40), 1);
    d.s.render();
    ASSERT_NE(d.point->original_point, nullptr);
    auto* marker = d.point->original_point;
    const color target = d.point->color_modified;
    const hcl source = hcl_of(d.point->color_original);
    d.s.calls.clear();

    const QPoint at = d.s.at(marker);
    d.s.press(at);
    EXPECT_EQ(d.s.calls, "point ") << "a marker press calls the point's hook";
    EXPECT_TRUE(marker->isSelected());
    EXPECT_FALSE(d.point->pressed);
    d.s.move(at + QPoint(0, 10));
    EXPECT_TRUE(d.point->isSelected()) << "a marker drag selects its point";
    EXPECT_EQ(d.point->color_original, rgb_of(source.h, source.c, source.l - 2225));
    EXPECT_EQ(d.point->color_modified, target);
    d.s.move(at + QPoint(0, 10), Qt::AltModifier);
    d.s.release(at + QPoint(0, 10));
    // The release ends the drag as the point's does: the cone's hook, then
    // the point's (the owner records its undo step there).
    EXPECT_EQ(d.s.calls, "point point cone point cone cone point ");
    d.s.render();
    EXPECT_EQ(d.point->original_point, marker) << "a selected marker stays";
    // The marker follows the source, placed from its 8-bit form.
    const color& o = d.point->color_original;
    int h = 0, c = 0, l = 0;
    kv::rgb_to_hcl(static_cast<unsigned char>(o.r >> 8), static_cast<unsigned char>(o.g >> 8),
                   static_cast<unsigned char>(o.b >> 8), h, c, l);
    EXPECT_EQ(marker->pos(), QPointF(kv::cone_project_whole(h, c, l)));
}

TEST(ConeDrag, MarkerControlDragLeavesTheEditorHue) {
    dragged d(255, 0, 0);
    d.point->setSelected(true);
    d.s.drag(d.where(), QPoint(0, 60), 1);
    d.s.render();
    auto* marker = d.point->original_point;
    ASSERT_NE(marker, nullptr);
    d.s.press(d.s.at(marker));
    const float hue_before = d.s.editor.target_hue;
    d.s.move(d.s.at(marker) + QPoint(20, 0), Qt::ControlModifier);
    EXPECT_EQ(d.point->color_original, rgb_of(5710, 100498, 50000));
    EXPECT_EQ(d.s.editor.target_hue, hue_before);
}

TEST(ConeDrag, PressOnTheMarkerOverItsPointGoesToThePoint) {
    dragged d(200, 100, 50);
    d.point->setSelected(true);
    d.s.render();
    auto* marker = d.point->original_point;
    ASSERT_NE(marker, nullptr);
    ASSERT_LE((d.s.at(marker) - d.where()).manhattanLength(), 2) << "unmoved, the marker covers the point";
    // The marker is on top where it covers the point; the press still
    // reaches the point.
    ASSERT_EQ(d.s.view->itemAt(d.where()), marker);
    d.s.press(d.where());
    EXPECT_TRUE(d.point->pressed);
    EXPECT_EQ(d.s.editor.radius_control_calls, 1);
    EXPECT_EQ(d.s.calls, "");
    d.s.move(d.where() + QPoint(0, 10));
    EXPECT_EQ(d.s.calls, "point cone ");
    EXPECT_EQ(d.point->color_original, d.point->color_original_initial) << "the point's drag, not the marker's";
    d.s.release(d.where() + QPoint(0, 10));
}

TEST(ConeDrag, MarkerPressBesideThePointIsTheMarkers) {
    dragged d(120, 120, 200);
    d.point->setSelected(true);
    d.s.render();
    auto* marker = d.point->original_point;
    ASSERT_NE(marker, nullptr);
    // Inside the marker's bounds but off the point's disc.
    const QPoint corner = d.s.at(marker) + QPoint(-8, -8);
    ASSERT_EQ(d.s.view->itemAt(corner), marker);
    d.s.press(corner);
    EXPECT_FALSE(d.point->pressed);
    EXPECT_EQ(d.s.calls, "point ");
    EXPECT_TRUE(marker->isSelected());
    d.s.release(corner);
}

TEST(ConeDrag, WheelOnTheConeIsLeftToTheView) {
    cone_scene s;
    QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
    e.setScenePos(QPointF(220, 172));
    e.setDelta(120);
    e.accept();
    s.scene.sendEvent(s.cone, &e);
    EXPECT_FALSE(e.isAccepted());
}

}  // namespace
