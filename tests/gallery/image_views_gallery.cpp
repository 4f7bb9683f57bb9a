// Writes screenshots of the image views for people to look at:
// image_views_gallery [output folder]. Run it under a real display server
// (xvfb-run -a) to see the fonts as users do.
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_image_area.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <iostream>

namespace {

// A test picture: a colour gradient with a few shapes.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(0.5, QColor(220, 180, 60));
    g.setColorAt(1, QColor(160, 40, 60));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPoint(w / 3, h / 2), w / 8, w / 8);
    p.setBrush(QColor(20, 120, 60));
    p.drawRect(w / 2, h / 4, w / 4, h / 3);
    return image;
}

void save(QWidget* w, const QString& dir, const char* name) {
    QApplication::processEvents();
    const QString path = dir + "/" + name;
    std::cout << (w->grab().save(path) ? "wrote " : "could not write ") << path.toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    kv::init_gui_resources();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QImage image = picture(1200, 800);

    // The navigator panel beside its view.
    kv::view_widget view(nullptr, false);
    view.resize(600, 400);
    view.show();
    view.set_image(&image, true);
    kv::navigator_zoom_widget navigator(&view, nullptr, [] {});
    navigator.setStyleSheet("background-color:rgb(47,47,47);color:rgb(184,196,191);");
    navigator.resize(340, 190);
    navigator.show();
    (void)QTest::qWaitForWindowExposed(&navigator);  // a shot of a late window still shows it
    // Fitting now also fits the overview, which exists only from here on.
    view.fit_image(true);
    view.set_zoom_level(0.8f);
    view.view->centerOn(700, 350);
    save(&navigator, out, "navigator.png");

    // The view with the magnifier on, cursor over the white disc.
    view.view->magnifier = true;
    // On the disc's right edge, so that the magnified pixels differ.
    const QPoint at = view.view->mapFromScene(549, 400);
    QMouseEvent move(QEvent::MouseMove, at, view.view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.view->viewport(), &move);
    save(&view, out, "view_magnifier.png");

    // The image area with its bar.
    kv::widget_image_area area(nullptr, true, false, false);
    area.resize(600, 400);
    area.show();
    area.load_image(image);
    area.display_image.image = image;
    area.set_image(true);
    area.view->fit_image(true);
    (void)QTest::qWaitForWindowExposed(&area);
    save(&area, out, "image_area.png");
    return 0;
}
