// The image pipeline of the main window: what the view, the navigator and
// the histogram show of a loaded image, and when they are rendered again.
#include "main_window_fixture.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/icc_handles.h"
#include "kv/icc_profile.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QScrollBar>
#include <QPushButton>
#include <QTest>

namespace {

using pipeline = main_window_fixture;

TEST_F(pipeline, a_loaded_image_shows_in_the_view) {
    // A flat colour with no profile and no grade shows unchanged at the image centre.
    load(flat_image(400, 300, QColor(200, 60, 30)));
    const QPoint centre = viewport_position_of(QPointF(200, 150));
    EXPECT_EQ(view_pixel(centre), qRgb(200, 60, 30));
    // The rendered image matches the view's size, not the image's size.
    EXPECT_EQ(window->image_area->display_image.image.size(), window->image_area->view->size());
}

// An image size, the preview size expected for it and the scale between the two.
struct preview_case {
    QSize image;
    QSize preview;
    float scale;
};

TEST(histogram_preview, at_most_1000_pixels_on_the_longer_side) {
    const preview_case cases[] = {
        {{800, 600}, {800, 600}, 1.0f}, {{4000, 3000}, {1000, 750}, 4.0f},  {{3000, 4000}, {750, 1000}, 4.0f},
        {{1001, 1}, {1000, 0}, 1.001f}, {{1000, 1000}, {1000, 1000}, 1.0f}, {{2000, 2000}, {1000, 1000}, 2.0f},
        {{1, 1500}, {0, 1000}, 1.5f},
    };
    for (const auto& c : cases) {
        const QSize p = histogram_preview_size(c.image.width(), c.image.height());
        EXPECT_EQ(p, c.preview) << c.image.width() << " x " << c.image.height();
        // An empty preview has no scale to check.
        if (!p.isEmpty()) {
            EXPECT_FLOAT_EQ(histogram_preview_scale(c.image.width(), c.image.height(), p), c.scale);
        }
    }
}

TEST_F(pipeline, the_histogram_samples_its_preview_as_the_table_says) {
    const preview_case cases[] = {
        {{800, 600}, {800, 600}, 1.0f}, {{4000, 3000}, {1000, 750}, 4.0f}, {{3000, 4000}, {750, 1000}, 4.0f}};
    for (const auto& c : cases) {
        QImage image = flat_image(c.image.width(), c.image.height(), QColor(10, 20, 30));
        // One pixel that a preview sampled one to one keeps.
        image.setPixelColor(c.image.width() - 1, c.image.height() - 1, QColor(250, 20, 30));
        load(image);
        window->refresh_resulting_histogram();
        // The window's scale is the one the preview table gives for this size.
        EXPECT_EQ(window->view_scale, c.scale);
        EXPECT_EQ(window->visible_rect, QRect(0, 0, c.image.width(), c.image.height()));
        // The flat red value 10 fills its bin to 1.0.
        EXPECT_EQ(window->histogram_bins[0][10], 1.0f);
        // The lone red 250 is counted only at scale 1; a preview sampled at 4 misses the
        // bottom-right pixel.
        EXPECT_EQ(window->histogram_bins[0][250] > 0.0f, c.scale == 1.0f) << c.image.width();
    }
}

TEST_F(pipeline, an_image_of_one_row_gives_an_empty_histogram_and_draws_nothing) {
    // 1001 × 1 has an empty preview (1000 × 0), so nothing is sampled.
    load(flat_image(1001, 1, QColor(128, 128, 128)));
    window->refresh_resulting_histogram();
    for (const auto& a : window->histogram_bins)
        for (float v : a) ASSERT_EQ(v, 0.0f);
    QImage canvas(120, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    paint_histogram(painter, QRect(0, 0, 120, 40), window->histogram_bins);
    painter.end();
    // Painting all-zero bins leaves every pixel of the black canvas black.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(canvas.pixel(x, y), qRgb(0, 0, 0));
}

TEST_F(pipeline, a_grey_image_gives_four_identical_curves) {
    QImage image(256, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x) image.setPixelColor(x, y, QColor(x / 3, x / 3, x / 3));
    load(image);
    window->refresh_resulting_histogram();
    const QRect frame(1, 1, 451, 68);
    const QPolygonF mean = histogram_polyline(window->histogram_bins[3], frame);
    // Level 40 is among the most frequent, so its bin reaches 1.0.
    EXPECT_EQ(window->histogram_bins[3][40], 1.0f);
    // For grey pixels, each of the three colour curves matches the fourth curve point for point.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(histogram_polyline(window->histogram_bins[k], frame), mean) << k;
}

TEST_F(pipeline, an_adobe_rgb_image_is_converted_for_a_display_without_a_profile) {
    const QColor colour(100, 150, 200);
    kv::image_unified<kv::image_freeimage> image(flat_image(64, 48, colour));
    kv::cms_profile_ptr adobe(kv::load_adobe_rgb_profile());
    ASSERT_TRUE(adobe);
    image.image.set_icc_profile(adobe.get());
    window->image_area->load_image(image);
    settle();

    // What Little CMS makes of the colour for an sRGB display.
    kv::cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    kv::cms_transform_ptr to_srgb(
        cmsCreateTransform(adobe.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
    const unsigned char in[3] = {100, 150, 200};
    unsigned char out[3] = {};
    cmsDoTransform(to_srgb.get(), in, out, 1);
    // If the conversion left the colour as it was, the check of the view below would prove
    // nothing.
    ASSERT_NE(qRgb(out[0], out[1], out[2]), colour.rgb());

    EXPECT_EQ(view_pixel(viewport_position_of(QPointF(32, 24))), qRgb(out[0], out[1], out[2]));
    // The histogram counts the image's own colours.
    EXPECT_EQ(window->histogram_bins[0][100], 1.0f);
    EXPECT_EQ(window->histogram_bins[1][150], 1.0f);
    EXPECT_EQ(window->histogram_bins[2][200], 1.0f);
}

TEST_F(pipeline, an_image_without_a_transform_leaves_the_display_table_neutral) {
    // After an image whose profile converts: the table is built again.
    kv::image_unified<kv::image_freeimage> adobe_image(flat_image(8, 8, QColor(1, 2, 3)));
    kv::cms_profile_ptr adobe(kv::load_adobe_rgb_profile());
    adobe_image.image.set_icc_profile(adobe.get());
    // An image whose profile converts is loaded first, so the table is not already neutral when
    // the test begins.
    window->image_area->load_image(adobe_image);
    settle();
    std::string errors;
    errors = test_support::capture_stderr([&] { load(flat_image(32, 32, QColor(1, 2, 3))); });
    // Loading without a profile reports the missing transform on stderr.
    EXPECT_NE(errors.find("apply_icc_profile No icc_profile_transform"), std::string::npos) << errors;
    const auto* table = reinterpret_cast<const uint32_t*>(window->display_lut.image.data());
    // A neutral table maps each colour index to itself with full alpha, e.g. 0x123456 to
    // 0xFF123456.
    for (uint32_t i : {0u, 0x123456u, 0x7F80FFu, 0xFFFFFFu}) EXPECT_EQ(table[i], 0xFF000000u | i) << i;
}

TEST_F(pipeline, pixels_outside_the_image_are_transparent) {
    load(flat_image(100, 80, QColor(50, 100, 150)));
    // At half zoom the 100 × 80 image covers a 50 × 40 patch in the middle of the view.
    window->image_area->view->set_zoom_level(0.5f);
    settle();
    const QImage& shown = window->image_area->display_image.image;
    // Both corners of the view lie outside the image and are transparent.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(shown.width() - 1, shown.height() - 1)), 0);
    EXPECT_EQ(view_pixel(viewport_position_of(QPointF(50, 40))), qRgb(50, 100, 150));
}

TEST_F(pipeline, a_fader_drag_grades_the_view_without_a_recursive_repaint) {
    load(flat_image(200, 150, QColor(120, 100, 80)));
    const QPoint centre = viewport_position_of(QPointF(100, 75));
    const QRgb before = view_pixel(centre);
    widget_test::message_catcher messages;
    kv::fader* fader = window->fader_luminance;
    const QPoint start(fader->width() / 2, fader->height() / 2);
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, start);
    // Twelve moves of 5 pixels each, with the event loop run after every move, the way a real drag
    // arrives.
    for (int dx = 5; dx <= 60; dx += 5) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &move);
        settle();
    }
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
    // The brighter render may come some rounds after the release.
    settle_until([&] { return qGray(view_pixel(centre)) > qGray(before); });
    ASSERT_GT(fader->value(), 0);
    // Any "Recursive repaint" message that Qt printed during the drag fails the test.
    for (const QString& m : messages.messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Recursive repaint"))) << m.toStdString();
    EXPECT_GT(qGray(view_pixel(centre)), qGray(before)) << "the brighter look did not reach the view";
}

TEST_F(pipeline, a_resize_renders_the_view_at_its_new_size) {
    load(flat_image(300, 200, QColor(70, 80, 90)));
    const QSize before = window->image_area->view->size();
    // Counts the renders made between the resize and the view showing an image of its new size.
    const int renders = compositions_during([&] {
        window->resize(window->width() + 120, window->height() + 40);
        // The new size arrives as a window-system event, the render with the
        // paint after it.
        settle_until([&] {
            const QSize now = window->image_area->view->size();
            return now != before && window->image_area->display_image.image.size() == now;
        });
    });
    EXPECT_GE(renders, 1);
    EXPECT_NE(window->image_area->view->size(), before);
    EXPECT_EQ(window->image_area->display_image.image.size(), window->image_area->view->size());
}

TEST_F(pipeline, a_pan_renders_and_a_repaint_without_change_does_not) {
    // Large enough that the view at 100 % can scroll by more than 100 pixels.
    load(flat_image(3000, 2000, QColor(70, 80, 90)));
    kv::graphics_view* view = window->image_area->view->view;
    // A repaint without change renders nothing once the view has rendered
    // what it shows; on a busy machine the load's fit to the laid-out window
    // comes several event rounds later. A view that renders on every repaint
    // never gets there.
    auto rendered = [&] {
        return compositions_during([&] {
                   view->viewport()->repaint();
                   settle();
               }) == 0;
    };
    // The view must first reach a state in which a repaint renders nothing; otherwise the pan's
    // render could not be told apart.
    ASSERT_TRUE(settle_until(rendered));
    // Chosen as a person does: the start-up chain's fits, which a busy
    // machine may run only now, leave it.
    QTest::mouseClick(window->navigator->button_100, Qt::LeftButton);
    ASSERT_EQ(view->transform().m11(), 1.0);
    EXPECT_TRUE(settle_until(rendered));
    ASSERT_EQ(view->transform().m11(), 1.0);
    // The scroll bar must have at least 100 left before its maximum, so that the pan below really
    // moves.
    ASSERT_GE(view->horizontalScrollBar()->maximum() - view->horizontalScrollBar()->value(), 100);
    // The pan's render comes with the view's next paint, which a busy machine
    // may deliver some event rounds later.
    int renders =
        compositions_during([&] { view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 100); });
    // The pan's render arrives with a later paint, so renders keep being counted until at least
    // one arrives.
    settle_until([&] {
        renders += compositions_during([] { QTest::qWait(5); });
        return renders >= 1;
    });
    EXPECT_GE(renders, 1);
}

}  // namespace
