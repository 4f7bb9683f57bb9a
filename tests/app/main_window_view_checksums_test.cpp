// Checksums of what the window shows of a photograph-like picture, pinned
// from the program as it stood before the window's load and drag were made
// faster: the view, the navigator and the histogram after an open, and again
// after one drag step of the chroma fader. The pass's own rules are tested
// elsewhere; these guard the window around it (which pixels of which image,
// through which table, at which size), so that a speed-up that changes a
// single shown byte fails here.
//
// A failure means the shown result changed by at least one bit. Take a new
// checksum only for a change that is meant to change what the user sees.
#include "main_window_fixture.h"

#include "app_resources.h"
#include "test_support.h"

#include "kv/icc_handles.h"
#include "kv/icc_profile.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// Each case makes its own window.
class view_checksums : public main_window_fixture {
protected:
    void SetUp() override {
        huvola_init_resources();
        kv::init_toolkit_data();
    }
};

// 64-bit FNV-1a over bytes.
struct fnv1a {
    uint64_t value = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ull;
        }
    }
    void image(const QImage& image) {
        const int size[2] = {image.width(), image.height()};
        bytes(size, sizeof size);
        for (int y = 0; y < image.height(); ++y) bytes(image.constScanLine(y), std::size_t(image.width()) * 4);
    }
};

// Smooth colour fields with a little grain and a few clipped patches, the
// same on every run: what a photograph gives the pass, in a test's size.
QImage photo_like(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1664525u + 1013904223u;
                const double field = 128.0 + 90.0 * std::sin(x * 0.011 * (k + 1) + k) * std::cos(y * 0.017 * (3 - k));
                c[k] = std::clamp(int(field) + int(seed >> 29) - 4, 0, 255);
            }
            if (x < w / 10 && y < h / 10) c[0] = c[1] = c[2] = 255;
            if (x > w - w / 10 && y > h - h / 10) c[0] = c[1] = c[2] = 0;
            row[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return image;
}

struct shown {
    uint64_t view = 0, navigator = 0, histogram = 0;
};

class checksum_run {
public:
    explicit checksum_run(MainWindow& window) : window_(window) {}

    // Events until the view shows what it was last rendered for and a
    // repaint renders nothing more.
    bool settled() const {
        kv::widget_image_area& area = *window_.image_area;
        return QTest::qWaitFor(
            [&] {
                if (area.display_image.image.size() != area.view->size()) return false;
                const std::string out = test_support::capture_stdout([&] {
                    area.view->view->viewport()->repaint();
                    QTest::qWait(5);
                    QCoreApplication::processEvents();
                });
                return out.find("<- calc_lut") == std::string::npos;
            },
            10000);
    }

    shown now() const {
        shown s;
        fnv1a v, n, h;
        v.image(window_.image_area->display_image.image);
        n.image(window_.image_area->navigator_image.image);
        for (const auto& bins : window_.histogram_bins) h.bytes(bins.data(), bins.size() * sizeof(float));
        s.view = v.value;
        s.navigator = n.value;
        s.histogram = h.value;
        return s;
    }

    // One step of a held chroma fader, 40 pixels to the right of its middle.
    void drag_step() const {
        kv::fader* fader = window_.fader_chroma;
        window_.right_panel->ensureWidgetVisible(fader);
        const QPoint start(fader->width() / 2, fader->height() / 2);
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(40, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &move);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fader->value() != 0; }, 10000));
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 0));
    }

private:
    MainWindow& window_;
};

struct open_case {
    const char* name;
    // 0: no profile, 1: sRGB, 2: Adobe RGB.
    int profile;
    bool from_file;
    bool hatching;
    bool one_to_one;
    shown opened, dragged;
};

TEST_F(view_checksums, after_an_open_and_after_a_fader_drag_step) {
    const open_case cases[] = {
        {"sRGB, fitted",
         1,
         false,
         false,
         false,
         {1686467914258886122ull, 6209789333711166991ull, 10615229378380351703ull},
         {6052713166714141377ull, 17240009478114597545ull, 18124132220854926540ull}},
        {"Adobe RGB, hatching, fitted",
         2,
         false,
         true,
         false,
         {6051742652184142082ull, 15034149141628724496ull, 10615229378380351703ull},
         {3813834229939986304ull, 10285842046902388984ull, 18124132220854926540ull}},
        {"sRGB, one to one",
         1,
         false,
         false,
         true,
         {16939842397353453765ull, 6209789333711166991ull, 10615229378380351703ull},
         {16563734524588291480ull, 17240009478114597545ull, 18124132220854926540ull}},
        {"PNG file without profile, fitted",
         0,
         true,
         false,
         false,
         {1686467914258886122ull, 6209789333711166991ull, 10615229378380351703ull},
         {6052713166714141377ull, 17240009478114597545ull, 18124132220854926540ull}},
    };
    // Without the reopening of a last image, whose timers fit the view anew
    // in the first 200 ms of the window.
    QSettings settings;
    const QVariant reopen = settings.value(QStringLiteral("settings_reopen"));
    settings.setValue(QStringLiteral("settings_reopen"), false);
    test_support::temp_dir dir;
    const QImage picture = photo_like(1800, 1200);
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window at a time: each takes the standard streams over from
        // the one before and gives them back when it goes.
        window.reset();
        window = std::make_unique<MainWindow>();
        window->show();
        window->setMinimumSize(0, 0);
        window->resize(1300, 900);
        checksum_run run(*window);
        ASSERT_TRUE(run.settled());
        window->button_hatching->setChecked(c.hatching);
        if (c.from_file) {
            const QString path = dir.file(QStringLiteral("photo.png"));
            // Uncompressed: the encoder would take longer than the rest.
            ASSERT_TRUE(picture.save(path, "PNG", 100));
            window->image_area->load_image(path);
        } else {
            kv::image_unified<kv::image_freeimage> image(picture);
            kv::cms_profile_ptr profile(c.profile == 2 ? kv::load_adobe_rgb_profile() : cmsCreate_sRGBProfile());
            if (c.profile) image.image.set_icc_profile(profile.get());
            window->image_area->load_image(image);
        }
        ASSERT_TRUE(run.settled());
        if (c.one_to_one) {
            QTest::mouseClick(window->navigator->button_100, Qt::LeftButton);
            ASSERT_TRUE(run.settled());
            ASSERT_EQ(window->image_area->view->view->transform().m11(), 1.0);
        }
        const shown opened = run.now();
        run.drag_step();
        ASSERT_TRUE(run.settled());
        const shown dragged = run.now();
        EXPECT_EQ(opened.view, c.opened.view);
        EXPECT_EQ(opened.navigator, c.opened.navigator);
        EXPECT_EQ(opened.histogram, c.opened.histogram);
        EXPECT_EQ(dragged.view, c.dragged.view);
        EXPECT_EQ(dragged.navigator, c.dragged.navigator);
        EXPECT_EQ(dragged.histogram, c.dragged.histogram);
        window.reset();
    }
    if (reopen.isValid())
        settings.setValue(QStringLiteral("settings_reopen"), reopen);
    else
        settings.remove(QStringLiteral("settings_reopen"));
}

}  // namespace
