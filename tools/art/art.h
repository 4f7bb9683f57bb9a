#pragma once
// make_art: every image of the desktop program, drawn with QPainter. One
// drawing function per family of images; each adds its images to the sheet,
// from which main writes the PNGs, the two resource collections and the
// overview.
//
// Rules every drawing keeps:
// - Colours come from the theme (palette below); other colour only where it
//   carries information (the cone, the colour circles, hatching and
//   influence accents).
// - Straight lines are filled pixel rectangles on the grid; only curves are
//   antialiased. Icons use one stroke width, stroke_width.
// - Nothing depends on the clock, random numbers or installed fonts: text is
//   drawn from glyph outlines of the FreeSans files given on the command line.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <vector>

namespace art {

namespace palette {
const QColor window(47, 47, 47);
const QColor field(36, 36, 36);
const QColor field_edit(38, 38, 38);
const QColor border(99, 99, 99);
const QColor text(198, 213, 210);
// The normal colour of dark-button icons; the main strokes of multicolour
// icons use it exactly, because the button takes the pixel nearest to it as
// the key by which it lifts the icon on hover.
const QColor icon_key(129, 136, 133);
const QColor indicator(150, 150, 150);
}  // namespace palette

// About 1.5 px at 15 px, for every icon.
constexpr double stroke_width = 1.5;

// A strip of equal cells; cell i's content rectangle is `content` moved by
// i * pitch down (or across, for `across`).
struct cells {
    int count = 0;
    int pitch = 0;
    QRect content;
    bool across = false;
    QRect cell(int i) const { return across ? content.translated(i * pitch, 0) : content.translated(0, i * pitch); }
};

struct entry {
    QString path;   // in its collection, e.g. "gui/button/dark_normal.png"
    QImage image;   // ARGB32 (not premultiplied)
    cells strip;    // count 0: a single picture
    int slice = 0;  // border width of a 9-slice image, else 0
    enum class icon { none, mask, multicolour } kind = icon::none;
};

struct fonts {
    QRawFont regular;
    QRawFont bold;
};

class sheet {
public:
    void add(const QString& path, const QImage& image, int slice = 0);
    void add_icon(const QString& path, const QImage& image, entry::icon kind);
    void add_strip(const QString& path, const QImage& image, const cells& strip);
    const std::vector<entry>& entries() const { return entries_; }

private:
    std::vector<entry> entries_;
};

// Drawing surfaces and helpers.
QImage blank(int width, int height);                        // transparent, premultiplied ARGB32
void fill(QImage& image, const QRect& r, const QColor& c);  // on the pixel grid
void fill_pixel(QImage& image, int x, int y, const QColor& c);
// Pixels of the key colour that the antialiasing left nearly opaque become
// exactly opaque, so a stroke has a core of the exact key colour.
void harden(QImage& image, const QColor& key);
// A glyph run of `text` as an outline, its baseline starting at (x, y).
QPainterPath text_path(const QRawFont& font, const QString& text, double x, double y);
double text_width(const QRawFont& font, const QString& text);

void draw_widgets(sheet& s);
void draw_faders(sheet& s);
void draw_dial(sheet& s);
void draw_icons(sheet& s, const fonts& f);
void draw_cone_images(sheet& s, const fonts& f);

// The cone of the editor at a scale: pixel (x, y) of the result shows cone
// coordinates ((x + 0.5) / scale - offset ...), see art_cone.cpp.
QImage render_cone(int width, int height, double scale, double offset_x, double offset_y);

// The editor's cone image at its own size (440 x 338), transparent outside
// the cone: the desktop editor's and the plug-in's cone.png are this image.
QImage editor_cone();

// The plug-in's bitmaps (bundle resource names such as "button.png"). The
// editor icons reuse the desktop program's icon masks from `desktop`.
void draw_plugin_art(sheet& plugin, const sheet& desktop, const fonts& f);

QImage overview(const sheet& s, const fonts& f);

}  // namespace art
