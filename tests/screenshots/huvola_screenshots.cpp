// Screenshots of the program for people to look at, made on an X server of
// its own (Xvfb, 1920 x 1080) through Qt's xcb platform: the main window with
// a colour chart and the 3-way points (one picked by a click, so that its
// values fill the editor's fields), the cone editor, the
// about box and the settings dialog, in one language per run:
//   huvola_screenshots <en|de> <output folder>
// It checks the main window's size, the click's selection and that no shot
// is blank; exit code 77
// (skipped) when Xvfb cannot start.
#include "app_resources.h"
#include "main_window.h"
#include "xvfb_server.h"

#include "dialog_settings.h"

#include "kv/cone_item.h"
#include "kv/global_storage.h"
#include "kv/icc_profile.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/dialog_about.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/cone_point.h"
#include "kv/widgets/language.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/proxy_style.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

int failures = 0;
QString out_dir, lang;

// More than one colour: something was drawn.
bool blank(const QImage& shot) {
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            if (shot.pixel(x, y) != first) return false;
    return true;
}

void save(const QImage& shot, const QString& name, QSize expected = QSize()) {
    const QString path = QDir(out_dir).filePath(QString("screenshot_%1_%2.png").arg(name, lang));
    shot.save(path);
    std::printf("%s %dx%d\n", path.toUtf8().constData(), shot.width(), shot.height());
    if (shot.isNull() || blank(shot)) {
        std::printf("FAILED: %s is blank\n", name.toUtf8().constData());
        ++failures;
    }
    if (expected.isValid() && shot.size() != expected) {
        std::printf("FAILED: %s is %dx%d, not %dx%d\n", name.toUtf8().constData(), shot.width(), shot.height(),
                    expected.width(), expected.height());
        ++failures;
    }
}

// A fixed settle for what no state shows (paints, the window manager):
// processEvents alone returns at once when nothing is queued yet.
void settle(int ms = 200) {
    QTest::qWait(ms);
    QApplication::processEvents();
}

// Waits for what the next shot needs; a failure when it never comes.
void wait_for(const char* what, const std::function<bool()>& done) {
    if (QTest::qWaitFor(done, 20000)) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

// A chart of hue columns over rows from dark to light, and a grey ramp.
QImage colour_chart() {
    QImage chart(900, 600, QImage::Format_RGB32);
    QPainter p(&chart);
    for (int col = 0; col < 12; ++col)
        for (int row = 0; row < 5; ++row)
            p.fillRect(col * 75, row * 100, 75, 100, QColor::fromHsv(col * 30, 200, 60 + row * 45));
    for (int col = 0; col < 12; ++col) p.fillRect(col * 75, 500, 75, 100, QColor::fromHsv(0, 0, col * 23));
    return chart;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: huvola_screenshots <en|de> <output folder>\n");
        return 2;
    }
    lang = QString::fromLocal8Bit(argv[1]);
    out_dir = QString::fromLocal8Bit(argv[2]);
    test_support::xvfb server("1920x1080x24", "96");
    if (server.name().empty()) {
        std::printf("skipped: Xvfb cannot start\n");
        return 77;
    }
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The program draws without OpenGL. Qt's GLX probe would load the GL
    // driver only to unload it again, and a driver that leaks into the
    // sanitizer's report from a module already gone would fail the run.
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    // Settings of this run only, and the language asked for.
    const QString home = QDir::temp().filePath(QString("huvola-shots-%1").arg(getpid()));
    setenv("HOME", home.toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").toUtf8().constData(), 1);
    // Qt makes a runtime folder of its own in the temporary folder without one.
    const QString runtime = home + "/runtime";
    if (QDir().mkpath(runtime) &&
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        setenv("XDG_RUNTIME_DIR", runtime.toUtf8().constData(), 1);

    huvola_init_resources();
    kv::init_gui_resources();
    kv::init_toolkit_data();
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Huvola");
    QCoreApplication::setApplicationVersion("2.4.0");
    kv::global_storage<std::string, std::string>::set("image_logo", ":/images/logo_hv.png");
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    auto* style = new kv::proxy_style();
    QApplication::setStyle(style);
    // The settings dialog shows the language from the settings, as at a real start.
    QSettings().setValue("lang", lang);
    kv::install_translators(lang);

    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        wait_for("the main window is shown",
                 [&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
        window->image_area->load_image(colour_chart());
        wait_for("the chart is loaded", [&] { return bool(window->image_area->loaded_image.image); });
        kv::hcl_lut_cone& editor = *window->cone;
        editor.button_3way->click();
        // The middle grey of the 3-way points: the one whose values the
        // fields should show after the click.
        const auto middle_grey = [&]() -> std::shared_ptr<kv::hcl_lut_cone_item> {
            for (const auto& p : editor.cone->points)
                if (p->color_original.r >> 8 == 128 && p->color_original.g >> 8 == 128 &&
                    p->color_original.b >> 8 == 128)
                    return p;
            return nullptr;
        };
        wait_for("the 3-way points are there", [&] { return middle_grey() != nullptr; });
        editor.scene->clearSelection();
        // As a user would: scroll the panel to the cone and click the point
        // (its place comes with its first paint).
        window->right_panel->ensureWidgetVisible(editor.view);
        settle();
        const std::shared_ptr<kv::hcl_lut_cone_item> point = middle_grey();
        if (!point) {
            QDir(home).removeRecursively();
            return 1;
        }
        QWidget* viewport = editor.view->viewport();
        const QPoint at = editor.view->mapFromScene(point->scenePos());
        QTest::mouseMove(viewport, at);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        wait_for("the click selects a point and fills the fields", [&] {
            const QList<QGraphicsItem*> selected = editor.scene->selectedItems();
            return selected.size() == 1 && selected[0] == point.get() &&
                   editor.lineedit_source_luminance->text() != QLatin1String("0") &&
                   editor.lineedit_target_luminance->text() != QLatin1String("0");
        });
        std::printf("selected: source L %s, target L %s\n",
                    editor.lineedit_source_luminance->text().toUtf8().constData(),
                    editor.lineedit_target_luminance->text().toUtf8().constData());
        settle(500);
        save(window->grab().toImage(), "main_window", QSize(1350, 958));
        save(window->cone->grab().toImage(), "cone_editor");

        kv::dialog_about about(window.get(), true, "#logobg{ background-image:url(:/images/Head.png);}", 97, 10);
        about.default_3rdparty_libs(true, true);
        QTimer::singleShot(300, &about, [&about] {
            save(about.grab().toImage(), "about");
            about.close();
        });
        about.exec_centered_on(window.get());

        dialog_settings settings(window.get());
        QTimer::singleShot(300, &settings, [&settings] {
            save(settings.grab().toImage(), "settings");
            settings.close();
        });
        settings.exec();
        window->close();
        settle(50);
    }
    QDir(home).removeRecursively();
    return failures == 0 ? 0 : 1;
}
