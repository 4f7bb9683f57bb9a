// The main window's keyboard commands: which keys, in which windows, and
// what the commands that are more than a click do.
#include "preset_window_fixture.h"

#include "hv_widget_image_area.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QUrl>

namespace {

using shortcuts = looks_fixture;

// The window's direct QShortcut children are checked in creation order: two keys from earlier
// constructor steps come first, then the table's eighteen, each with its key and its context.
TEST_F(shortcuts, eighteen_keys_in_order_with_their_contexts) {
    const auto app = Qt::ApplicationShortcut;
    // Paste is the only WindowShortcut, so Ctrl+V fires only while the main window is active;
    // every other key works from any window of the application, which the Ctrl+W test below relies
    // on.
    const std::pair<QKeySequence, Qt::ShortcutContext> expected[] = {
        {QKeySequence::Paste, Qt::WindowShortcut},
        {QKeySequence::Copy, app},
        {QKeySequence("+"), app},
        {QKeySequence("-"), app},
        {QKeySequence::Open, app},
        {QKeySequence::Save, app},
        {QKeySequence("Ctrl+B"), app},
        {QKeySequence("Ctrl+N"), app},
        {QKeySequence("Ctrl+0"), app},
        {QKeySequence("Ctrl+Alt+0"), app},
        {QKeySequence("Ctrl+Q"), app},
        {QKeySequence("Alt+F4"), app},
        {QKeySequence("Ctrl+W"), app},
        {QKeySequence("M"), app},
        {QKeySequence("Z"), app},
        {QKeySequence("Esc"), app},
        {QKeySequence::Undo, app},
        {QKeySequence::Redo, app},
    };
    // The log window's and the information box's keys come first, from
    // earlier constructor steps; the table's eighteen follow in order.
    const auto all = window->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly);
    // Twenty is the two earlier keys plus the table's eighteen; ASSERT stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all[0]->key(), QKeySequence("Ctrl+Shift+L"));
    EXPECT_EQ(all[1]->key(), QKeySequence("Ctrl+Shift+G"));
    // mid(2) drops the two earlier keys, so made[i] lines up with expected[i].
    const auto made = all.mid(2);
    for (int i = 0; i < 18; ++i) {
        // The trace gives the table row counted from 1, so a failure names the entry in the table.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(made[i]->key(), expected[i].first);
        EXPECT_EQ(made[i]->context(), expected[i].second);
    }
    // Qt's Linux bindings of the standard keys.
    EXPECT_EQ(QKeySequence(QKeySequence::Paste).toString(), "Ctrl+V");
    // A standard key can have several bindings, so Redo is only required to contain Ctrl+Shift+Z.
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence("Ctrl+Shift+Z")));
}

// M acts only on a selected cone point: with only a plain rectangle selected, the point's
// show_influence stays false.
TEST_F(shortcuts, m_toggles_the_selected_point_and_skips_other_items) {
    auto& point = add_point(200, 60, 40);
    auto* other = window->cone->scene->addRect(0, 0, 5, 5);
    other->setFlag(QGraphicsItem::ItemIsSelectable);
    window->cone->scene->clearSelection();
    other->setSelected(true);
    QTest::keyClick(window.get(), Qt::Key_M);
    EXPECT_FALSE(point.show_influence);

    int changes = 0;
    // The previous on_change is kept and put back at the end, so the counting lambda and its
    // reference to a local do not outlive the test; each of the two toggles calls it once, giving
    // 2.
    const auto before = window->cone->cone->on_change;
    window->cone->cone->on_change = [&] { ++changes; };
    point.setSelected(true);
    QTest::keyClick(window.get(), Qt::Key_M);
    EXPECT_TRUE(point.show_influence);
    QTest::keyClick(window.get(), Qt::Key_M);
    EXPECT_FALSE(point.show_influence);
    EXPECT_EQ(changes, 2);
    window->cone->cone->on_change = before;
    window->cone->scene->removeItem(other);
    delete other;
}

// A 2000 by 1500 image is larger than the view, so fitting gives a zoom other than 100%, and Z can
// be seen going to 100% and back again.
TEST_F(shortcuts, z_switches_between_fit_and_one_to_one) {
    load(flat_image(2000, 1500, QColor(90, 90, 90)));
    window->navigator->button_fit->click();
    settle();
    ASSERT_NE(window->navigator->zoom_combobox->currentText(), "100%");
    QTest::keyClick(window.get(), Qt::Key_Z);
    // The zoom text is polled because the change can land only after later events.
    settle_until([&] { return window->navigator->zoom_combobox->currentText() == "100%"; });
    EXPECT_EQ(window->navigator->zoom_combobox->currentText(), "100%");
    QTest::keyClick(window.get(), Qt::Key_Z);
    settle_until([&] { return window->navigator->zoom_combobox->currentText() != "100%"; });
    EXPECT_NE(window->navigator->zoom_combobox->currentText(), "100%");
}

// Escape ends picking without calling the pick callback and removes only the full-screen flag: the
// main window stays maximized and the external view leaves full screen.
TEST_F(shortcuts, escape_leaves_full_screen_and_ends_picking) {
    window->toggle_external_view();
    window->setWindowState(Qt::WindowFullScreen | Qt::WindowMaximized);
    window->external_area->setWindowState(Qt::WindowFullScreen);
    bool picked = false;
    window->pick_color([&](kv::pixel_argb) { picked = true; }, false);
    ASSERT_NE(window->picking_mode, 0);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->picking_mode, 0);
    EXPECT_FALSE(picked);
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    EXPECT_FALSE(window->external_area->windowState() & Qt::WindowFullScreen);
}

// The rows tell the cases apart by width: a remote URL loads nothing even with image data beside
// it, image data alone loads the 16 pixel wide image, and a local file loads the 30 pixel wide
// one.
TEST_F(shortcuts, paste_takes_local_files_and_images_but_not_remote_addresses) {
    const QString path = home.file("pasted.png");
    ASSERT_TRUE(flat_image(30, 20, QColor(1, 2, 3)).save(path));
    struct row {
        const char* name;
        QList<QUrl> urls;
        bool with_image;
        int expected_width;  // 0: nothing loaded
    };
    const row rows[] = {{"remote url and image", {QUrl("https://example.invalid/a.png")}, true, 0},
                        {"image data", {}, true, 16},
                        {"local file", {QUrl::fromLocalFile(path)}, false, 30}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from an empty image, so the width checked comes from that row alone.
        window->image_area->loaded_image = {};
        auto* data = new QMimeData();
        if (!r.urls.isEmpty()) data->setUrls(r.urls);
        if (r.with_image) data->setImageData(flat_image(16, 8, QColor(200, 10, 10)));
        QGuiApplication::clipboard()->setMimeData(data);
        // Paste is a window shortcut, so the main window has to be active for Ctrl+V to reach it.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        // When nothing is expected to load there is no condition to wait for, so the events are
        // only settled.
        if (r.expected_width)
            settle_until([&] { return window->image_area->loaded_image.image.width() == r.expected_width; });
        else
            settle();
        EXPECT_EQ(window->image_area->loaded_image.image.width(), r.expected_width);
    }
}

// With the external view active, Ctrl+V loads nothing, because Paste is bound to the main window
// only, while Ctrl+W hides the external view and leaves the main window visible.
TEST_F(shortcuts, ctrl_w_closes_only_the_active_external_view_where_paste_is_dead) {
    window->toggle_external_view();
    auto* external = window->external_area;
    external->show();
    QApplication::setActiveWindow(external);
    // Activation can arrive late on some platforms, so the test waits for it before asserting.
    settle_until([&] { return QApplication::activeWindow() == external; });
    ASSERT_EQ(QApplication::activeWindow(), external);

    auto* data = new QMimeData();
    data->setImageData(flat_image(16, 8, QColor(200, 10, 10)));
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(external, Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 0);

    QTest::keyClick(external, Qt::Key_W, Qt::ControlModifier);
    settle_until([&] { return !external->isVisible(); });
    EXPECT_FALSE(external->isVisible());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
