/*
 * Tests the cone point and cone item graphics classes. They check how a point turns its
 * constructor channels into a stored 16-bit colour and which defaults it starts with. They check
 * how the cone item's add keeps points in order, makes the cone their parent and calls on_change
 * unless told to be quiet. They also check how ownership is shared between shared pointers, the
 * scene and a point's source marker.
 */
#include "kv/cone_point.h"
#include "kv/cone_item.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>

#include <memory>

namespace {

using color = kv::bgra<unsigned short>;

TEST(ConePoint, MadeFrom8BitColour) {
    kv::hcl_lut_cone_item grey(nullptr, 69, 69, 69);
    // 8-bit inputs are widened by 257, so 69 becomes 69 x 257 = 17733 in every channel.
    EXPECT_EQ(grey.color_original, (color{17733, 17733, 17733, 0}));
    EXPECT_EQ(grey.color_modified, grey.color_original);
    EXPECT_EQ(grey.color_original_initial, grey.color_original);
    // The default radius is a third of the 16-bit range: 21845 x 3 = 65535.
    EXPECT_EQ(grey.radius, 21845);
    EXPECT_EQ(grey.falloff, 0);
    EXPECT_FALSE(grey.show_influence);
    EXPECT_FALSE(grey.disabled);
    EXPECT_FALSE(grey.pressed);
    EXPECT_FALSE(grey.auto_radius);
    EXPECT_FALSE(grey.on_change);
    EXPECT_EQ(grey.original_point, nullptr);
    EXPECT_EQ(static_cast<int>(grey.flags()), 0x27);
    EXPECT_EQ(grey.rect(), QRectF(-5, -5, 10, 10));

    kv::hcl_lut_cone_item pink(nullptr, 255, 0, 128);
    // The colour is stored blue first: the third argument 128 lands in the first field as 128 x
    // 257 = 32896, and the first argument 255 lands in the third as 65535.
    EXPECT_EQ(pink.color_original, (color{32896, 0, 65535, 0}));
}

TEST(ConePoint, ChannelsKeepTheLow16Bits) {
    for (int v : {0, 1, 128, 255}) {
        // Inputs that are multiples of 256, from 0 up to 255 x 256 = 65280, come back unchanged
        // rather than widened by 257.
        kv::hcl_lut_cone_item p(nullptr, v * 256, v * 256, v * 256);
        EXPECT_EQ(p.color_original, (color{static_cast<unsigned short>(v * 256), static_cast<unsigned short>(v * 256),
                                           static_cast<unsigned short>(v * 256), 0}))
            << v;
    }
}

TEST(ConeItem, AddCallsTheHookUnlessQuiet) {
    kv::huvola cone(QPixmap(), nullptr);
    EXPECT_FALSE(cone.should_mark_color_under_mouse());
    EXPECT_EQ(cone.get_hovering_color(), 0u);

    // A second argument of true means quiet; here it is false while on_change is still empty, and
    // add must just skip the hook.
    cone.add(std::make_shared<kv::hcl_lut_cone_item>(&cone, 1, 2, 3), false);  // no hook: no error
    int calls = 0;
    std::size_t size_seen = 0;
    cone.on_change = [&] {
        ++calls;
        size_seen = cone.points.size();
    };
    auto second = std::make_shared<kv::hcl_lut_cone_item>(&cone, 4, 5, 6);
    // A quiet add leaves the hook uncalled even though one is now set.
    cone.add(second, true);
    EXPECT_EQ(calls, 0);
    cone.add(std::make_shared<kv::hcl_lut_cone_item>(&cone, 7, 8, 9), false);
    EXPECT_EQ(calls, 1);
    // The hook saw 3 points, so it runs after the new point is appended, not before.
    EXPECT_EQ(size_seen, 3u);  // called once the point is in the list
    ASSERT_EQ(cone.points.size(), 3u);
    // Points keep their insertion order, and add makes the cone their parent item.
    EXPECT_EQ(cone.points[1], second);
    EXPECT_EQ(second->parentItem(), &cone);
    EXPECT_EQ(cone.points[2]->color_original.r, 7 * 257);
}

// Points belong to their shared pointers: neither the cone item nor the
// scene may delete a point that is still held elsewhere.
TEST(ConeItem, PointsOutliveTheConeWhenHeldElsewhere) {
    std::shared_ptr<kv::hcl_lut_cone_item> kept;
    std::weak_ptr<kv::hcl_lut_cone_item> dropped;
    {
        QGraphicsScene scene;
        // The cone is made on the heap because the scene deletes its items when it is destroyed.
        auto* cone = new kv::huvola(QPixmap(), nullptr);
        scene.addItem(cone);
        kept = std::make_shared<kv::hcl_lut_cone_item>(cone, 10, 20, 30);
        auto other = std::make_shared<kv::hcl_lut_cone_item>(cone, 40, 50, 60);
        dropped = other;
        cone->add(kept, true);
        cone->add(std::move(other), true);
        EXPECT_EQ(kept->scene(), &scene);
    }  // the scene deletes the cone item, which lets go of its points
    // The only owner of other was the cone, so once the cone lets go the weak pointer expires.
    EXPECT_TRUE(dropped.expired());
    ASSERT_TRUE(kept);
    // The point that is still held survives, detached from both its former parent and the scene.
    EXPECT_EQ(kept->parentItem(), nullptr);
    EXPECT_EQ(kept->scene(), nullptr);
    EXPECT_EQ(kept->color_original.g, 20 * 257);
}

TEST(ConePoint, OwnsItsSourceMarker) {
    QGraphicsScene scene;
    auto point = std::make_unique<kv::hcl_lut_cone_item>(nullptr, 1, 2, 3);
    scene.addItem(point.get());
    auto* marker = new kv::hcl_lut_cone_item_original_point(point.get());
    point->original_point = marker;
    scene.addItem(marker);
    EXPECT_EQ(static_cast<int>(marker->flags()), 0x27);
    EXPECT_EQ(marker->boundingRect(), QRectF(-10, -10, 20, 20));
    // Destroying the point takes its marker with it, which leaves the scene with no items.
    point.reset();  // removes the marker from the scene and deletes it
    EXPECT_TRUE(scene.items().isEmpty());

    // A scene that goes first deletes the marker; the point must not again.
    auto survivor = std::make_unique<kv::hcl_lut_cone_item>(nullptr, 1, 2, 3);
    {
        QGraphicsScene other;
        auto* m = new kv::hcl_lut_cone_item_original_point(survivor.get());
        survivor->original_point = m;
        other.addItem(m);
    }
    // When the scene deletes the marker, the marker clears its owner's original_point, so the
    // point's own destruction later finds nothing to delete.
    EXPECT_EQ(survivor->original_point, nullptr);
}

}  // namespace
