// The cone editor inside the main window: every step of its controls and
// tools reaches the shown image.
#include "main_window_fixture.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/widget_image_area.h"

#include <QGraphicsScene>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

class cone_in_window : public main_window_fixture {
protected:
    // A flat image of one colour, and a selected point on that colour.
    kv::hcl_lut_cone_item& point_on_the_image() {
        // The image and the point share one colour, so every change to the point shows at every
        // pixel.
        load(flat_image(64, 48, QColor(200, 60, 60)));
        kv::hcl_lut_cone& editor = *window->cone;
        auto point = std::make_shared<kv::hcl_lut_cone_item>(editor.cone, 200, 60, 60);
        editor.add(point, false);
        editor.scene->clearSelection();
        point->setSelected(true);
        // on_change is called once by hand after selection, before any control is touched.
        point->on_change();
        // As a user would, scroll the panel to the controls.
        window->right_panel->ensureWidgetVisible(editor.fader_target_luminance);
        settle();
        return *point;
    }

    // Reads the pixel drawn for the image centre (32, 24).
    QRgb shown() const { return view_pixel(viewport_position_of(QPointF(32, 24))); }
};

TEST_F(cone_in_window, the_editor_undo_and_redo_buttons_start_disabled) {
    // Checked right after the fixture's set-up, with no point added and no step taken.
    EXPECT_FALSE(window->cone->button_undo->isEnabled());
    EXPECT_FALSE(window->cone->button_redo->isEnabled());
}

TEST_F(cone_in_window, every_step_of_a_cone_control_changes_the_shown_image) {
    point_on_the_image();
    kv::hcl_lut_cone& editor = *window->cone;
    // The point's target starts as its source, so the image keeps red about 200.
    ASSERT_NEAR(qRed(shown()), 200, 2) << "an unmoved point leaves its colour";

    struct step {
        std::string what;
        std::function<void()> act;
    };
    const auto drag = [](kv::fader* f, int v) {
        // The fader is set and repainted at once, without a mouse drag.
        f->setValue(v);
        f->repaint();
    };
    const std::vector<step> steps = {
        {"target hue 40", [&] { drag(editor.fader_target_hue, 40); }},
        {"target hue 80", [&] { drag(editor.fader_target_hue, 80); }},
        {"target luminance 30", [&] { drag(editor.fader_target_luminance, 30); }},
        {"disable", [&] { QTest::mouseClick(editor.button_enable, Qt::LeftButton); }},
        {"enable", [&] { QTest::mouseClick(editor.button_enable, Qt::LeftButton); }},
        {"target chroma 10", [&] { drag(editor.fader_target_chroma, 10); }},
        {"delete", [&] { QTest::mouseClick(editor.button_delete, Qt::LeftButton); }},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        const QRgb before = shown();
        s.act();
        // Waits until the pixel changes; if it never does, the EXPECT on the next line reports the
        // step.
        settle_until([&] { return shown() != before; });
        EXPECT_NE(shown(), before);
    }
    // Deleting the point, the last step, must bring the image back to its own red.
    EXPECT_NEAR(qRed(shown()), 200, 2) << "with the point gone the colour is back";
}

}  // namespace
