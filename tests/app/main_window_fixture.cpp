#include "main_window_fixture.h"

#include <QTest>

#include "app_resources.h"
#include "test_support.h"

#include "kv/icc_profile.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QCoreApplication>

void main_window_fixture::SetUp() {
    huvola_init_resources();
    kv::init_toolkit_data();
    window = std::make_unique<MainWindow>();
    window->show();
    settle();
}

void main_window_fixture::TearDown() {
    window.reset();
}

void main_window_fixture::settle() {
    // processEvents alone returns at once when nothing is queued yet: the
    // faders report on a 1 ms timer and the cone hands a selected point to its
    // controls on another, so rounds must be apart in time. The last round
    // comes after the wait, for what fell due while it slept.
    QTest::qWait(25);
    QCoreApplication::processEvents();
}

bool main_window_fixture::settle_until(const std::function<bool()>& pred) {
    // Generous: a loaded machine running the sanitizer build is slow (a
    // start that opens a file, answers a box and opens another took more
    // than ten seconds), and a condition that holds ends the wait at once.
    return QTest::qWaitFor(pred, 30000);
}

void main_window_fixture::load(const QImage& image) {
    window->image_area->load_image(image);
    settle();
}

QRgb main_window_fixture::view_pixel(const QPoint& pos) const {
    return window->image_area->display_image.image.pixel(pos);
}

QPoint main_window_fixture::viewport_position_of(const QPointF& image_pos) const {
    return window->image_area->view->view->mapFromScene(image_pos);
}

int main_window_fixture::compositions_during(const std::function<void()>& fn) {
    const std::string out = test_support::capture_stdout(fn);
    int n = 0;
    for (std::size_t at = out.find("<- calc_lut"); at != std::string::npos; at = out.find("<- calc_lut", at + 1)) ++n;
    return n;
}

QImage flat_image(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
