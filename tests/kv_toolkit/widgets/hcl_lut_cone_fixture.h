#pragma once
// A shown cone editor for the editor, tool and control tests, with a counter
// of the cone's change hook and helpers that act as a user would.

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/hcl_lut_cone.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class QSlider;
class QWidget;

namespace cone_editor_test {

class editor_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    kv::hcl_lut_cone& e() { return *editor; }
    std::vector<std::shared_ptr<kv::hcl_lut_cone_item>>& points() { return editor->cone->points; }

    // Selects only this point and lets the editor follow, as a click in the
    // cone does.
    void select(kv::hcl_lut_cone_item& point);
    // A new point of 8-bit source and target colours, added to the editor.
    std::shared_ptr<kv::hcl_lut_cone_item> add_point(int r, int g, int b);
    // The 25 controls of the selected point.
    std::vector<QWidget*> point_controls() const;
    // Paints the editor now (applies the visibility of the point controls).
    void paint() const;

    std::unique_ptr<kv::hcl_lut_cone> editor;
    int cone_changes = 0;
};

// Moves a fader's handle to v as a drag does; the fader reports from its paint.
void drag_fader(QSlider& fader, int v);
// Where the fader's handle is.
QPoint handle_centre(QSlider& fader);

// 8-bit r, g, b as the 16-bit colour of a point.
kv::bgra<unsigned short> colour16(int r, int g, int b);

struct hcl {
    int h, c, l;
};
hcl hcl_of(const kv::bgra<unsigned short>& colour);

}  // namespace cone_editor_test
