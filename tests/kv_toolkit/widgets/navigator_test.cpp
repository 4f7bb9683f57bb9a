// The view widget and the navigator panels that drive it.
#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/dial.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/navigator_zoom_widget_2.h"
#include "kv/widgets/scene_image.h"
#include "kv/widgets/view_widget.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Test programs run side by side; while a case's object lives, it has
// settings of its own, so that a stored brightness of one is not read by
// another, and the program's name comes back after.
test_support::scoped_application_name private_settings() {
    // The process id keeps settings of parallel test runs apart.
    return test_support::scoped_application_name(QString("navigator_test_%1").arg(QCoreApplication::applicationPid()));
}

// This must run while a private name is in effect; otherwise it would clear and delete the
// program's ordinary settings file.
void forget_settings() {
    const QString file = QSettings().fileName();
    QSettings().clear();
    QFile::remove(file);
}

// A view widget showing a w x h image, and a navigator on it, with a stored
// background brightness (or none).
struct panel {
    // Declared first, so it is built before the constructor touches QSettings and destroyed after
    // the destructor body has called forget_settings.
    const test_support::scoped_application_name settings_name = private_settings();
    QImage image;
    std::unique_ptr<kv::view_widget> view;
    std::unique_ptr<kv::navigator_zoom_widget> navigator;
    explicit panel(QSize size = QSize(1000, 500), std::function<void()> external = {}, int stored = -1) {
        QSettings settings;
        // A negative value removes the key, so no brightness is applied at all.
        if (stored < 0) {
            settings.remove("view_background_color");
        } else {
            settings.setValue("view_background_color", stored);
        }
        image = QImage(size, QImage::Format_ARGB32);
        image.fill(QColor(200, 120, 40));
        view = std::make_unique<kv::view_widget>(nullptr, false);
        view->resize(400, 300);
        view->show();
        // Waits for exposure so that the viewport has its real size before any fitting.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->set_image(&image, false);
        // last_percentage returns a reference shared by every navigator; it is zeroed before each
        // one is built so that no earlier case's value carries over.
        kv::navigator_zoom_widget::last_percentage() = 0;
        // An empty function means no external view button is created.
        navigator = std::make_unique<kv::navigator_zoom_widget>(view.get(), nullptr, std::move(external));
    }
    ~panel() {
        // The navigator goes before the view it refers to.
        navigator.reset();
        view.reset();
        forget_settings();
    }
    QString zoom_text() const { return navigator->zoom_combobox->currentText(); }
};

// Text rounding: 0.004 shows as "0.4%" and 0.3333 as "33%". The fader clamps to the range 10 to
// 1000, so 0.004 reads 10 and 12.5 reads 1000.
TEST(navigator_zoom_widget, zoom_text_and_fader_follow_the_zoom) {
    struct row {
        float zoom;
        const char* text;
        float fader;  // < 0: not checked
    };
    const row rows[] = {{0.004f, "0.4%", 10}, {0.005f, "0.5%", 10}, {0.3333f, "33%", 33},
                        {1, "100%", 100},     {2.5f, "250%", 250},  {12.5f, "1250%", 1000}};
    panel p;
    for (const row& r : rows) {
        p.navigator->set_zoom_level(r.zoom);
        EXPECT_EQ(p.zoom_text(), r.text) << r.zoom;
        EXPECT_NEAR(p.navigator->zoom_fader->get_value(), r.fader, 0.01) << r.zoom;
    }
}

// A zoom set on the view updates the panel text and emits view_changed once. Repeating the same
// zoom emits nothing. One wheel notch down from 200% gives 160%, which is 2 x 0.8.
TEST(navigator_zoom_widget, the_zoom_signal_chain_reaches_the_panel) {
    panel p;
    QSignalSpy changed(p.navigator.get(), &kv::navigator_zoom_widget::view_changed);
    p.view->set_zoom_level(2);
    EXPECT_EQ(p.zoom_text(), "200%");
    EXPECT_EQ(changed.count(), 1);
    // The same zoom again: no transform change, no signal.
    p.view->set_zoom_level(2);
    EXPECT_EQ(changed.count(), 1);
    // A wheel zoom reaches the panel through the view's zoom function.
    QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(0, 0), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.view->view->viewport(), &e);
    EXPECT_EQ(p.zoom_text(), "160%");
}

// Item 6 is 100%: at scale 1 the view does not change and no signal fires, yet
// zoom_chosen_function still receives 1. Item 5 then zooms to 50% and does emit.
TEST(navigator_zoom_widget, choosing_100_percent_at_scale_1_changes_nothing) {
    panel p;
    ASSERT_DOUBLE_EQ(p.view->get_zoom_level(), 1);
    QSignalSpy changed(p.navigator.get(), &kv::navigator_zoom_widget::view_changed);
    std::vector<float> chosen;
    p.navigator->zoom_chosen_function = [&](float z) { chosen.push_back(z); };
    emit p.navigator->zoom_combobox->activated(6);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(p.view->get_zoom_level(), 1);
    // Another item zooms and is announced.
    emit p.navigator->zoom_combobox->activated(5);
    EXPECT_DOUBLE_EQ(p.view->get_zoom_level(), 0.5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(chosen, (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(p.zoom_text(), "50%");
}

TEST(navigator_zoom_widget, one_to_one_and_the_fader_set_the_zoom) {
    panel p;
    p.view->set_zoom_level(0.25f);
    QTest::mouseClick(p.navigator->button_100, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(p.view->get_zoom_level(), 1);
    // The fader applies its value through a timer, so the zoom is polled for rather than read at
    // once.
    p.navigator->zoom_fader->set_value(300, true);
    // The fader reports through a short timer.
    EXPECT_TRUE(widget_test::wait_for([&] { return std::abs(p.view->get_zoom_level() - 3) < 1e-6; }));
    EXPECT_EQ(p.zoom_text(), "300%");
}

// Fitting from a changed zoom emits view_changed twice; fitting again when the zoom is already
// fitted emits it once. Afterwards the whole 1000 x 500 image lies within the viewport.
TEST(navigator_zoom_widget, fit_announces_once_or_twice_when_the_zoom_changed) {
    panel p;
    QSignalSpy changed(p.navigator.get(), &kv::navigator_zoom_widget::view_changed);
    QTest::mouseClick(p.navigator->button_fit, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_LT(p.view->get_zoom_level(), 0.5);
    // The whole image is in view.
    const QRectF shown = p.view->view->mapToScene(p.view->view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(shown.width() >= 999 && shown.height() >= 499)
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    changed.clear();
    p.navigator->zoom_to_fit();
    EXPECT_EQ(changed.count(), 1);
}

// A 20 x 10 image fits at a zoom above 10, while the fader stays at its 1000 cap.
TEST(navigator_zoom_widget, fitting_a_small_image_goes_beyond_the_fader) {
    panel p(QSize(20, 10));
    p.navigator->zoom_to_fit();
    EXPECT_GT(p.view->get_zoom_level(), 10);
    EXPECT_FLOAT_EQ(p.navigator->zoom_fader->get_value(), 1000);
}

// A stored 64 sets both the style sheet and the navigation background; at 10% zoom, the viewport
// corner outside the image is drawn in that grey.
TEST(navigator_zoom_widget, stored_background_brightness_colours_the_view) {
    {
        panel p(QSize(1000, 500), {}, 64);
        EXPECT_TRUE(p.view->styleSheet().contains("background:rgb(64,64,64);")) << p.view->styleSheet().toStdString();
        EXPECT_EQ(p.navigator->navigation->background_color, QColor(64, 64, 64));
        // Drawn: outside the image the view shows the grey.
        p.view->set_zoom_level(0.1f);
        const QImage shot = p.view->view->viewport()->grab().toImage();
        EXPECT_EQ(shot.pixel(2, 2), qRgb(64, 64, 64));
    }
    {
        // 0 equals the dial's start: nothing is applied, the view keeps its background.
        const auto settings_name = private_settings();
        QSettings().setValue("view_background_color", 0);
        QImage image(10, 10, QImage::Format_ARGB32);
        kv::view_widget view(nullptr, false);
        view.set_background_grayscale(100);
        kv::navigator_zoom_widget navigator(&view, nullptr, {});
        EXPECT_TRUE(view.styleSheet().contains("background:rgb(100,100,100);"));
        forget_settings();
    }
    {
        // A stored value outside 0 to 255 is not applied, and the view shows black.
        panel p(QSize(1000, 500), {}, 300);  // outside 0 to 255: ignored
        EXPECT_TRUE(p.view->styleSheet().contains("background:rgb(0,0,0);")) << p.view->styleSheet().toStdString();
    }
}

// Turning the dial both restyles the view and stores the value.
TEST(navigator_zoom_widget, turning_the_dial_stores_the_brightness) {
    panel p;
    p.navigator->background_dial->setValue_float(120);
    EXPECT_TRUE(p.view->styleSheet().contains("background:rgb(120,120,120);"));
    EXPECT_EQ(QSettings().value("view_background_color").toDouble(), 120.0);
}

// Without a function, no button exists and grid cell (1,1) stays empty; with one, the button fills
// that cell and each click calls the function once.
TEST(navigator_zoom_widget, external_view_button_only_with_a_function) {
    {
        panel p;
        EXPECT_EQ(p.navigator->button_external_view, nullptr);
        auto* grid = qobject_cast<QGridLayout*>(p.navigator->layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->itemAtPosition(1, 1), nullptr);
    }
    int opened = 0;
    panel p(QSize(1000, 500), [&] { ++opened; });
    ASSERT_NE(p.navigator->button_external_view, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(p.navigator->layout());
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), p.navigator->button_external_view);
    p.navigator->show();
    QTest::mouseClick(p.navigator->button_external_view, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// Loaded from the resource, the German translation must apply to the navigator's texts. The
// translator is removed again so that later cases see English.
TEST(navigator_zoom_widget, texts_are_translated_in_the_class_context) {
    QTranslator german;
    ASSERT_TRUE(german.load(":/translations/toolkit_de"));
    QCoreApplication::installTranslator(&german);
    panel p;
    EXPECT_EQ(p.navigator->button_fit->text(), "Einpassen");
    EXPECT_NE(p.navigator->zoom_fader->toolTip(), "Move to change the viewport zoom level");
    QCoreApplication::removeTranslator(&german);
}

// The buttons are added interleaved across the rows, yet each row keeps its own order of
// insertion: from left to right the bar reads L1 through R2, with left at the left edge, right at
// the right edge and middle around x = 300.
TEST(view_widget, buttons_keep_their_order_in_each_row) {
    kv::view_widget view(nullptr, true);
    const char* names[] = {"L1", "L2", "M1", "M2", "R1", "R2"};
    std::vector<QPushButton*> b;
    for (const char* n : names) b.push_back(new QPushButton(n));
    view.add_button(b[0], kv::view_widget::left);
    view.add_button(b[2], kv::view_widget::middle);
    view.add_button(b[4], kv::view_widget::right);
    view.add_button(b[1], kv::view_widget::left);
    view.add_button(b[3], kv::view_widget::middle);
    view.add_button(b[5], kv::view_widget::right);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i + 1 < 6; ++i) EXPECT_LT(b[i]->x(), b[i + 1]->x()) << names[i];
    // Left packed to the left, right to the right, middle around the centre.
    EXPECT_LT(b[0]->x(), 30);
    EXPECT_GT(b[5]->geometry().right(), 600 - 30);
    const int middle = (b[2]->geometry().left() + b[3]->geometry().right()) / 2;
    EXPECT_NEAR(middle, 300, 60);
    // The bar sits above the view.
    EXPECT_LT(b[0]->mapTo(&view, QPoint(0, 0)).y(), view.view->y());
}

// A view built without buttons only prints a message and leaves the button without a parent, so
// the test deletes it.
TEST(view_widget, without_buttons_add_button_only_complains) {
    kv::view_widget view(nullptr, false);
    auto* button = new QPushButton("x");
    const std::string said = test_support::capture_stderr([&] { view.add_button(button, kv::view_widget::left); });
    EXPECT_EQ(said, "This view_widget has buttons disabled... you can't do this.\n");
    EXPECT_EQ(button->parent(), nullptr);
    delete button;
}

// Setting an image keeps the pointer and leaves the zoom alone. With fit requested, an 800-wide
// image in a 400-wide view gives about 0.5, and the view tells zoom_function that same value.
TEST(view_widget, set_image_keeps_the_pointer_and_fits_on_request) {
    kv::view_widget view(nullptr, false);
    view.resize(400, 300);
    view.show();
    QImage image(800, 300, QImage::Format_ARGB32);
    image.fill(Qt::red);
    view.set_image(&image, false);
    EXPECT_EQ(view.image_item->shown_image, &image);
    EXPECT_DOUBLE_EQ(view.get_zoom_level(), 1);
    float told = 0;
    view.view->zoom_function = [&](float z) { told = z; };
    view.set_image(&image, true);
    EXPECT_NEAR(view.get_zoom_level(), 0.5, 0.02);
    EXPECT_FLOAT_EQ(told, view.get_zoom_level());
    EXPECT_EQ(view.view->sceneRect(), QRectF(0, 0, 800, 300));
    // Without an image pointer, fitting does nothing.
    view.set_image(nullptr, false);
    view.view->setTransform(QTransform::fromScale(3, 3));
    view.fit_image(true);
    EXPECT_DOUBLE_EQ(view.get_zoom_level(), 3);
}

// Both scroll bars carry an 11-pixel style sheet, and a Fusion style is a direct child of the
// view.
TEST(view_widget, the_scroll_bars_are_dark) {
    kv::view_widget view(nullptr, false);
    EXPECT_TRUE(view.view->verticalScrollBar()->styleSheet().contains("width:11px;"));
    EXPECT_TRUE(view.view->horizontalScrollBar()->styleSheet().contains("height:11px;"));
    ASSERT_NE(view.view->verticalScrollBar()->style(), nullptr);
    // The Fusion style is the view's child (the bars wrap it for their sheets).
    bool fusion = false;
    for (QStyle* s : view.view->findChildren<QStyle*>(QString(), Qt::FindDirectChildrenOnly))
        fusion = fusion || QString(s->metaObject()->className()) == "QFusionStyle";
    EXPECT_TRUE(fusion);
}

// The second navigator is 242 pixels wide. Its fit emits view_changed once, its 100% reports 1 to
// zoom_chosen_function, and grabbing it calls paint_function.
TEST(navigator_zoom_widget_2, fit_and_one_to_one) {
    QImage image(1000, 500, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    kv::view_widget view(nullptr, false);
    view.resize(400, 300);
    view.show();
    view.set_image(&image, false);
    kv::navigator_zoom_widget_2 navigator(&view, nullptr);
    EXPECT_EQ(navigator.width(), 242);
    QSignalSpy changed(&navigator, &kv::navigator_zoom_widget_2::view_changed);
    navigator.zoom_to_fit();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_LT(view.get_zoom_level(), 0.5);
    std::vector<float> chosen;
    navigator.zoom_chosen_function = [&](float z) { chosen.push_back(z); };
    navigator.zoom_to_100_percent();
    EXPECT_DOUBLE_EQ(view.get_zoom_level(), 1);
    EXPECT_EQ(chosen, (std::vector<float>{1.0f}));
    int painted = 0;
    navigator.paint_function = [&](QPainter&) { ++painted; };
    navigator.grab();
    EXPECT_GE(painted, 1);
}

}  // namespace
