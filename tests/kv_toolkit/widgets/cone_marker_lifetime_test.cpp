// The source marker comes with a selected point's paint and leaves at its
// own first paint while neither it nor its point is selected; it leaves the
// scene and its point at once and is deleted from the event loop. Scripts of
// selections, deletions, paints and scene clears in varied orders check
// that no marker is left behind, deleted twice or used after deletion (the
// sanitizer build runs them).
#include "cone_scene.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using cone_test::cone_scene;
using point_ptr = std::shared_ptr<kv::hcl_lut_cone_item>;

// The test holds each point, as the editor's list does; a deleted point is
// released here too.
struct script_run {
    std::unique_ptr<cone_scene> s = std::make_unique<cone_scene>();
    std::vector<point_ptr> points;
    bool cleared = false;

    script_run() {
        points.push_back(s->add(230, 40, 40));
        points.push_back(s->add(40, 200, 60));
        points.push_back(s->add(60, 60, 220));
        // Sources apart from targets, so that a marker can be pressed
        // beside its point.
        for (auto& p : points) p->color_modified.r = static_cast<unsigned short>(p->color_modified.r / 3);
    }

    kv::hcl_lut_cone_item* at(int i) const { return points[i] ? points[i].get() : nullptr; }

    void remove(int i) {
        if (!points[i]) return;
        point_ptr keep = points[i];
        points[i].reset();
        if (!cleared) s->remove(keep);
        // keep goes last: the point and with it any marker it still owns
    }

    void run(const std::string& op) {
        const char c = op[0];
        const int i = op.size() > 1 ? op[1] - '0' : -1;
        switch (c) {
            case 's':  // select point i alone
                if (at(i) && at(i)->scene()) {
                    s->scene.clearSelection();
                    at(i)->setSelected(true);
                }
                break;
            case 'a':  // add point i to the selection
                if (at(i) && at(i)->scene()) at(i)->setSelected(true);
                break;
            case 'd':
                s->scene.clearSelection();
                break;
            case 'p':
                s->render();
                break;
            case 'e':
                cone_scene::settle();
                break;
            case 'x':
                remove(i);
                break;
            case 'A':  // delete all
                for (int k = 0; k < int(points.size()); ++k) remove(k);
                break;
            case 'm':  // click the marker of point i beside the point
                if (at(i) && at(i)->original_point && at(i)->original_point->scene()) {
                    const QPoint corner = s->at(at(i)->original_point) + QPoint(-8, -8);
                    s->press(corner);
                    s->release(corner);
                }
                break;
            case 'C':  // clear the scene: it deletes the cone item and every marker in it
                s->scene.clear();
                s->cone = nullptr;
                cleared = true;
                break;
            default:
                FAIL() << "unknown step " << op;
        }
    }

    // Every marker in the scene belongs to a living point that knows it,
    // and every point's marker points back at it.
    void check(const std::string& where) const {
        for (QGraphicsItem* item : s->scene.items()) {
            auto* marker = dynamic_cast<kv::hcl_lut_cone_item_original_point*>(item);
            if (!marker) continue;
            ASSERT_NE(marker->point, nullptr) << where;
            bool known = false;
            for (const auto& p : points) known = known || p.get() == marker->point;
            EXPECT_TRUE(known) << where << ": a marker of a deleted point is in the scene";
            EXPECT_EQ(marker->point->original_point, marker) << where;
        }
        for (const auto& p : points) {
            if (!p || !p->original_point) continue;
            EXPECT_EQ(p->original_point->point, p.get()) << where;
            EXPECT_EQ(p->original_point->scene(), p->scene() ? &s->scene : nullptr) << where;
        }
    }

    int markers_in_scene() const {
        int n = 0;
        for (QGraphicsItem* item : s->scene.items())
            if (dynamic_cast<kv::hcl_lut_cone_item_original_point*>(item)) ++n;
        return n;
    }
};

std::vector<std::string> steps_of(const std::string& script) {
    std::istringstream in(script);
    std::vector<std::string> out;
    for (std::string step; in >> step;) out.push_back(step);
    return out;
}

TEST(ConeMarkerLifetime, ScriptsOfSelectionDeletionAndClearing) {
    struct row {
        const char* script;
        int markers_at_end;  // in the scene, after the event loop ran
    };
    const row rows[] = {
        {"s0 p", 1},
        {"s0 p d p e", 0},
        {"s0 p d e p e", 0},
        {"s0 p s1 p e", 1},
        {"s0 p s1 p s2 p d p e", 0},
        {"s0 a1 a2 p d p e", 0},
        {"s0 a1 p s2 p e", 1},
        {"s0 p x0 p e", 0},
        {"s0 p x0 x1 p e", 0},
        {"s0 p d x0 p e", 0},
        // The marker left during a paint; its point goes before the event
        // loop deletes it.
        {"s0 p d p x0 e", 0},
        {"s0 p d p A e", 0},
        {"s0 a1 p A p e", 0},
        {"s0 p A", 0},
        // A marker selected on its own keeps itself; deselected, it leaves.
        {"s0 p m0 p e", 1},
        {"s0 p m0 p d p e", 0},
        {"s0 p m0 p x0 p e", 0},
        {"s0 p m0 s1 p e", 1},
        {"s0 p m0 A e", 0},
        // The scene cleared while a marker exists, is leaving, or is selected.
        {"s0 p C e", 0},
        {"s0 a1 p C p e A e", 0},
        {"s0 p d p C e", 0},
        {"s0 p m0 p C p e", 0},
        {"s0 p C x0 e", 0},
        {"s0 p d C p e", 0},
        // Paints without the event loop in between, and a selection that comes back.
        {"s0 p d p s0 p d p s0 p e", 1},
        {"s0 p p p d p p e", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        {
            script_run run;
            for (const std::string& step : steps_of(r.script)) {
                run.run(step);
                run.check(step);
            }
            cone_scene::settle();
            EXPECT_EQ(run.markers_in_scene(), r.markers_at_end);
            // Everything goes: points first, then the scene, as in the editor.
            run.points.clear();
            run.s.reset();
        }
        cone_scene::settle();
    }
}

TEST(ConeMarkerLifetime, MarkerComesWithTheSelectedPointsPaint) {
    script_run run;
    kv::hcl_lut_cone_item* p = run.at(0);
    EXPECT_EQ(p->original_point, nullptr);
    run.run("s0");
    EXPECT_EQ(p->original_point, nullptr) << "made by the paint, not by the selection";
    run.run("p");
    ASSERT_NE(p->original_point, nullptr);
    auto* marker = p->original_point;
    EXPECT_EQ(marker->scene(), &run.s->scene);
    EXPECT_EQ(marker->parentItem(), nullptr) << "a top-level item";
    EXPECT_EQ(run.s->scene.focusItem(), p) << "the point gets the keyboard focus";
    run.run("p");
    EXPECT_EQ(p->original_point, marker) << "one marker per point";
    run.run("d");
    EXPECT_EQ(p->original_point, marker) << "leaves at its own paint, not at the deselection";
    run.run("p");
    EXPECT_EQ(p->original_point, nullptr);
    EXPECT_EQ(run.markers_in_scene(), 0);
    cone_scene::settle();
}

}  // namespace
