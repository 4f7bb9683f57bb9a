// Screenshots of the cone editor for people to look at: a new editor, and one
// with a 3-way set, a disabled point and a selected, shifted point.
//   hcl_lut_cone_gallery [folder]
#include "kv/cone_item.h"
#include "kv/cone_point.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/hcl_lut_cone.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>

#include <iostream>
#include <memory>

namespace {

void save(QWidget* w, const QString& dir, const char* name) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString path = QDir(dir).filePath(name);
    std::cout << (w->grab().save(path) ? "wrote " : "could not write ") << path.toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    kv::init_gui_resources();
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString(argv[1]) : QDir::currentPath();

    kv::hcl_lut_cone fresh(nullptr);
    fresh.show();
    save(&fresh, out, "hcl_lut_cone_new.png");

    kv::hcl_lut_cone editor(nullptr);
    editor.cone->on_change = [&editor] { editor.update_auto_radii(); };
    editor.show();
    editor.button_3way->click();
    auto skin = std::make_shared<kv::hcl_lut_cone_item>(editor.cone, 224, 172, 140);
    skin->color_modified = {120 * 257, 170 * 257, 230 * 257, 0};  // B, G, R
    editor.add(skin, false);
    auto off = std::make_shared<kv::hcl_lut_cone_item>(editor.cone, 40, 90, 200);
    off->disabled = true;
    editor.add(off, false);
    skin->setSelected(true);
    skin->on_change();
    editor.update_auto_radii();
    save(&editor, out, "hcl_lut_cone_selected.png");
    return 0;
}
