// make_art <output folder> <FreeSans.ttf> <FreeSansBold.ttf>
// make_art --plugin <resources folder> <FreeSans.ttf> <FreeSansBold.ttf>
//
// Draws every image of the desktop program into the output folder (gui/...
// and images/...), writes the resource collections gui.qrc and
// resources.qrc (the fonts, which the build copies into images/, included)
// and the overview sheet art_overview.png, which no collection holds.
// Runs on the offscreen platform; the output depends on nothing but the
// program and the two font files.
#include "art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <map>

namespace {

bool write_qrc(const QString& file, const QStringList& paths) {
    QString text = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& p : paths) text += "  <file>" + p + "</file>\n";
    text += "</qresource>\n</RCC>\n";
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.toUtf8());
    return out.commit();
}

bool save_png(const QImage& image, const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    return image.save(file, "PNG");
}

}  // namespace

// make_art --plugin <resources folder> <FreeSans.ttf> <FreeSansBold.ttf>
// writes the plug-in's bitmaps, flat, into the bundle's resources folder.
int write_plugin_art(const QString& out_dir, const art::fonts& fonts) {
    art::sheet desktop;
    art::draw_icons(desktop, fonts);
    art::sheet plugin;
    art::draw_plugin_art(plugin, desktop, fonts);
    for (const art::entry& e : plugin.entries()) {
        if (!save_png(e.image, out_dir + "/" + e.path)) {
            std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(e.path));
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    const bool plugin = argc == 5 && QString::fromLocal8Bit(argv[1]) == "--plugin";
    if (plugin) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_art <output folder> <FreeSans.ttf> <FreeSansBold.ttf>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out_dir = QString::fromLocal8Bit(argv[1]);

    art::fonts fonts;
    fonts.regular = QRawFont(QString::fromLocal8Bit(argv[2]), 12);
    fonts.bold = QRawFont(QString::fromLocal8Bit(argv[3]), 12);
    if (!fonts.regular.isValid() || !fonts.bold.isValid()) {
        std::fprintf(stderr, "make_art: cannot load the fonts %s and %s\n", argv[2], argv[3]);
        return 1;
    }

    if (plugin) return write_plugin_art(out_dir, fonts);

    art::sheet sheet;
    art::draw_widgets(sheet);
    art::draw_faders(sheet);
    art::draw_dial(sheet);
    art::draw_icons(sheet, fonts);
    art::draw_cone_images(sheet, fonts);

    // The collections keep the names the code reads: "gui" holds /gui/...,
    // "resources" holds /images/... with the fonts.
    std::map<QString, QStringList> collections{{"gui", {}}, {"resources", {}}};
    for (const art::entry& e : sheet.entries()) {
        if (!save_png(e.image, out_dir + "/" + e.path)) {
            std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(e.path));
            return 1;
        }
        collections[e.path.section('/', 0, 0) == "gui" ? "gui" : "resources"].append(e.path);
    }
    collections["resources"].append("images/FreeSans.ttf");
    collections["resources"].append("images/FreeSansBold.ttf");
    for (auto& [name, paths] : collections) {
        paths.sort();
        if (!write_qrc(out_dir + "/" + name + ".qrc", paths)) {
            std::fprintf(stderr, "make_art: cannot write %s.qrc\n", qPrintable(name));
            return 1;
        }
    }
    if (!save_png(art::overview(sheet, fonts), out_dir + "/art_overview.png")) {
        std::fprintf(stderr, "make_art: cannot write art_overview.png\n");
        return 1;
    }
    return 0;
}
