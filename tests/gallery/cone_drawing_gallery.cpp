// Writes screenshots of the cone's drawing for people to look at:
// cone_drawing_gallery [output folder]. The cone image with points, a
// selected point whose target was dragged away (its marker and guides), a
// disabled point, a point that shows its influence, and the mark of a colour
// under the mouse; once at the editor's size and once zoomed in.
#include "../kv_toolkit/widgets/cone_scene.h"

#include "kv/hcl.h"
#include "kv/widgets/gui_resources.h"

#include <QApplication>
#include <QDir>

#include <iostream>

namespace {

kv::bgra<unsigned short> rgb_of(int h, int c, int l) {
    kv::bgra<unsigned short> out;
    kv::hcl_to_rgb_16<unsigned short>(h, c, l, out.r, out.g, out.b);
    return out;
}

void save(const QImage& image, const QString& dir, const char* name) {
    const QString path = dir + "/" + name;
    std::cout << (image.save(path) ? "wrote " : "could not write ") << path.toStdString() << std::endl;
}

void save(cone_test::cone_scene& s, const QString& dir, const char* name) {
    s.render();
    save(s.render(), dir, name);
}

// A part of the view, four times enlarged without smoothing, to see pixels.
void save_detail(cone_test::cone_scene& s, QRect part, const QString& dir, const char* name) {
    s.render();
    const QImage image = s.render().copy(part);
    save(image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation), dir, name);
}

}  // namespace

int main(int argc, char** argv) {
    kv::init_gui_resources();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    {
        cone_test::cone_scene s(cone_test::cone_pixmap());
        s.add(128, 128, 128);
        s.add(230, 190, 150);
        auto disabled = s.add(40, 90, 220);
        disabled->disabled = true;
        auto influence = s.add(250, 220, 40);
        influence->show_influence = true;
        auto selected = s.add(200, 60, 50, true);
        selected->color_modified = rgb_of(30000, 80000, 62000);
        selected->radius = 40061;
        s.cone->should_mark_color_under_mouse = [] { return true; };
        s.cone->get_hovering_color = [] { return kv::pixel_argb(255, 60, 160, 200); };
        save(s, out, "cone_drawing.png");
        save_detail(s, QRect(160, 80, 220, 120), out, "cone_drawing_detail_selected.png");
        save_detail(s, QRect(90, 110, 290, 100), out, "cone_drawing_detail_points.png");

        // The disabled point selected: black marker, red cross.
        s.scene.clearSelection();
        disabled->setSelected(true);
        disabled->color_modified = rgb_of(200000, 30000, 30000);
        s.render();
        save(s, out, "cone_drawing_disabled_selected.png");
        save_detail(s, QRect(60, 150, 120, 90), out, "cone_drawing_detail_disabled.png");

        // Zoomed in by 3 on the selected point: the guides keep their width,
        // the points and the marker their size.
        s.scene.clearSelection();
        selected->setSelected(true);
        s.view->setTransform(QTransform::fromScale(3, 3));
        s.view->centerOn(selected->pos());
        save(s, out, "cone_drawing_zoom3.png");
    }
    cone_test::cone_scene::settle();
    return 0;
}
