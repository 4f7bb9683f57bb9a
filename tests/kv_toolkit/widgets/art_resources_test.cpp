// The images and fonts of the resource collections "gui" and "resources":
// present at their sizes, strips clean outside their cells, knobs where Qt's
// slider has its handle, the dial's pointer on QDial's sweep, icons that fit
// their buttons and keep the colours the buttons rely on, the cone in its own
// colours, and a generator that writes the same bytes every time.
#include "test_support.h"

#include "kv/cone_geometry.h"
#include "kv/hcl.h"
#include "kv/widgets/gui_resources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// An image path and the width and height it must load at.
struct sized {
    const char* path;
    int width, height;
};

// Every image the widgets and the program load, at the size they draw it.
const std::vector<sized> all_images = {
    {":/gui/button/dark_normal.png", 9, 9},
    {":/gui/button/dark_pressed.png", 9, 9},
    {":/gui/button/blank_normal.png", 9, 9},
    {":/gui/button/blank_pressed.png", 9, 9},
    {":/gui/button/header_normal.png", 9, 9},
    {":/gui/button/header_pressed.png", 9, 9},
    {":/gui/panel/border.png", 9, 9},
    {":/gui/panel/border_topless.png", 9, 9},
    {":/gui/fader/fader_normal_center_mark.png", 250, 4840},
    {":/gui/fader/fader_normal_no_center_mark.png", 250, 4840},
    {":/gui/fader/fader_medium_no_center_mark.png", 200, 4840},
    {":/gui/fader/fader_small.png", 85, 3872},
    {":/gui/fader/fader_small_disabled.png", 85, 3872},
    {":/gui/fader/fader_normal_center_mark_vertical.png", 4840, 250},
    {":/gui/fader/fader_normal_no_center_mark_vertical.png", 4840, 250},
    {":/gui/poti/gui.png", 69, 4209},
    {":/gui/poti/background.png", 77, 61},
    {":/gui/checkbox/unchecked.png", 16, 16},
    {":/gui/checkbox/checked.png", 16, 16},
    {":/gui/checkbox/disabled_unchecked.png", 16, 16},
    {":/gui/checkbox/disabled_checked.png", 16, 16},
    {":/gui/radio/unchecked.png", 16, 16},
    {":/gui/radio/checked.png", 16, 16},
    {":/gui/radio/disabled_unchecked.png", 16, 16},
    {":/gui/radio/disabled_checked.png", 16, 16},
    {":/gui/checkbox/icon_arrow_down_2.png", 14, 14},
    {":/gui/checkbox/icon_arrow_up_2.png", 14, 14},
    {":/gui/fold_closed.png", 16, 16},
    {":/gui/fold_open.png", 16, 16},
    {":/gui/combobox/arrow.png", 24, 24},
    {":/gui/graphics_view/background.png", 16, 16},
    {":/gui/graphics_view/external_view.png", 19, 19},
    {":/gui/icons_round_buttons/trash.png", 15, 15},
    {":/gui/huvola/huvola.png", 440, 338},
    {":/images/icon_paste.png", 15, 15},
    {":/images/icon_arrow_left.png", 15, 15},
    {":/images/icon_arrow_right.png", 15, 15},
    {":/images/icon_load.png", 15, 15},
    {":/images/icon_save.png", 15, 15},
    {":/images/icon_eye_active.png", 15, 15},
    {":/images/icon_eye_inactive.png", 15, 15},
    {":/images/icon_hatching_on.png", 15, 15},
    {":/images/icon_hatching_off.png", 15, 15},
    {":/images/icon_reset.png", 15, 15},
    {":/images/icon_pipette.png", 15, 15},
    {":/images/icon_pipette_plus.png", 15, 15},
    {":/images/icon_undo.png", 15, 15},
    {":/images/icon_redo.png", 15, 15},
    {":/images/auto_radius.png", 15, 15},
    {":/images/auto_radius_all.png", 15, 15},
    {":/images/auto_radius_disabled.png", 15, 15},
    {":/images/auto_radius_all_disabled.png", 15, 15},
    {":/images/icon_mask_active.png", 15, 15},
    {":/images/icon_mask_inactive.png", 15, 15},
    {":/images/icon_trash.png", 15, 15},
    {":/images/farbkreise_2-way.png", 25, 15},
    {":/images/farbkreise_3-way.png", 38, 15},
    {":/images/falloff_linear.png", 11, 11},
    {":/images/falloff_smooth.png", 11, 11},
    {":/images/falloff_constant.png", 11, 11},
    {":/images/icon_settings.png", 17, 17},
    {":/images/icon_about.png", 17, 17},
    {":/images/icon_help.png", 17, 17},
    {":/images/cursor_pipette.png", 32, 32},
    {":/images/logo_hv_long.png", 308, 28},
    {":/images/head_small_dark_without_shadow.png", 64, 38},
    {":/images/Head.png", 480, 97},
    {":/images/logo_hv.png", 348, 174},
    {":/images/logo.png", 348, 174},
    {":/images/icon_hv.png", 256, 256},
};

// Converting to ARGB32 gives pixel() the same unpremultiplied layout whatever format the file has,
// so the alpha tests and exact colour comparisons below read like values.
QImage load(const char* path) {
    QImage img(path);
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The plain mean of the three channels, 0 to 255, ignoring alpha; for example rgb(90,120,60) gives
// 90.
int brightness(QRgb p) {
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

TEST(art_images, every_image_is_registered_and_has_alpha_and_its_size) {
    // Called before any image is loaded by its resource path.
    kv::init_gui_resources();
    for (const sized& s : all_images) {
        QImage img(s.path);
        ASSERT_FALSE(img.isNull()) << s.path;
        // Every image must carry alpha, since the tests below treat zero alpha as empty.
        EXPECT_TRUE(img.hasAlphaChannel()) << s.path;
        EXPECT_EQ(img.size(), QSize(s.width, s.height)) << s.path;
    }
}

TEST(art_images, the_window_icon_loads_by_the_path_main_uses) {
    // main names it without a slash after the colon.
    EXPECT_EQ(QImage(":images/icon_hv.png").size(), QSize(256, 256));
}

// ---- strips ----

struct strip {
    const char* path;
    int count, pitch;
    QRect content;  // of cell 0
    bool across;
    // cell(i) shifts cell 0's content by i pitches, down unless across; for the normal fader, cell
    // 120 starts at y = 9 + 120 × 40 = 4809 and ends at 4830, inside the 4840-pixel height, which
    // is 121 × 40.
    QRect cell(int i) const { return across ? content.translated(i * pitch, 0) : content.translated(0, i * pitch); }
};

// Each row gives the cell count, the pitch and the drawn rectangle of cell 0; the count times the
// pitch matches the image's long side in all_images, e.g. 61 × 69 = 4209 for the dial.
const std::vector<strip> strips = {
    {":/gui/fader/fader_normal_center_mark.png", 121, 40, QRect(10, 9, 230, 22), false},
    {":/gui/fader/fader_normal_no_center_mark.png", 121, 40, QRect(10, 9, 230, 22), false},
    {":/gui/fader/fader_medium_no_center_mark.png", 121, 40, QRect(8, 9, 185, 22), false},
    {":/gui/fader/fader_small.png", 121, 32, QRect(2, 10, 81, 12), false},
    {":/gui/fader/fader_small_disabled.png", 121, 32, QRect(2, 10, 81, 12), false},
    {":/gui/fader/fader_normal_center_mark_vertical.png", 121, 40, QRect(9, 10, 22, 230), true},
    {":/gui/fader/fader_normal_no_center_mark_vertical.png", 121, 40, QRect(9, 10, 22, 230), true},
    {":/gui/poti/gui.png", 61, 69, QRect(18, 17, 33, 40), false},
};

TEST(art_strips, pixels_outside_the_cells_are_transparent_and_every_cell_is_drawn) {
    for (const strip& s : strips) {
        const QImage img = load(s.path);
        ASSERT_FALSE(img.isNull()) << s.path;
        // One flag per pixel marks whether any cell's content rectangle covers it.
        std::vector<bool> in_cell(size_t(img.width() * img.height()), false);
        for (int i = 0; i < s.count; ++i) {
            const QRect r = s.cell(i);
            bool drawn = false;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    in_cell[size_t(y * img.width() + x)] = true;
                    if (qAlpha(img.pixel(x, y)) > 0) drawn = true;
                }
            // Each cell needs at least one pixel with nonzero alpha inside its rectangle.
            EXPECT_TRUE(drawn) << s.path << " cell " << i;
        }
        int stray = 0;
        QPoint first;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!in_cell[size_t(y * img.width() + x)] && qAlpha(img.pixel(x, y)) != 0 && stray++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(stray, 0) << s.path << ": first stray pixel at " << first.x() << "," << first.y();
    }
}

// ---- knobs ----

// The handle rectangle Qt's slider has for a fader's size and style sheet.
class probe_slider : public QSlider {
public:
    using QSlider::QSlider;
    // ensurePolished applies the style sheet before the option is filled, so the handle reflects
    // it; the rectangle is in the slider's own coordinates, which line up with the cell's content
    // because the slider gets the content's size.
    QRect handle() {
        ensurePolished();
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    }
};

// A fader image with its strip geometry, and the size, orientation and style sheet its slider is
// given.
struct fader_kind {
    const char* path;
    const strip* geometry;
    QSize size;
    Qt::Orientation orientation;
    const char* style_sheet;
};

const char* const tooltip =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

// Columns (rows, for a vertical fader) of the cell that hold the knob: the
// knob is the brightest part, brighter than the track and the marks.
std::pair<int, int> knob_span(const QImage& img, const QRect& cell, bool across) {
    // Both stay -1 when no line across the travel holds a knob pixel.
    int lo = -1, hi = -1;
    // n runs along the slider's travel (width, or height when across) and m across it, so each a
    // is one column, or one row for a vertical fader.
    const int n = across ? cell.height() : cell.width();
    const int m = across ? cell.width() : cell.height();
    for (int a = 0; a < n; ++a) {
        bool knob = false;
        for (int b = 0; b < m && !knob; ++b) {
            const QRgb p =
                across ? img.pixel(cell.left() + b, cell.top() + a) : img.pixel(cell.left() + a, cell.top() + b);
            // A knob pixel is fully opaque with a mean brightness of 90 or more; one such pixel
            // marks the whole line.
            knob = qAlpha(p) == 255 && brightness(p) >= 90;
        }
        if (knob) {
            if (lo < 0) lo = a;
            hi = a;
        }
    }
    return {lo, hi};
}

TEST(art_faders, the_drawn_knob_lies_on_the_slider_handle) {
    // Handle rectangles depend on the style, and the expected spans assume Fusion.
    ASSERT_EQ(QApplication::style()->objectName().toLower(), "fusion");
    const std::string normal_sheet =
        std::string(
            "QSlider::groove:horizontal{height: 14px; background: rgba(255,255,255,64); margin: 2px 0;}"
            "QSlider::handle:horizontal{background: rgba(127,127,127,127); width: 35px; margin: -2px 0;}") +
        tooltip;
    const std::string medium_sheet =
        std::string(
            "QSlider::groove:horizontal{height:14px;background:rgba(255,255,255,64);margin: 2px 0;}"
            "QSlider::handle:horizontal{background:rgba(127,127,127,127);width:28px;margin:-2px 0;}") +
        tooltip;
    const std::string small_sheet = std::string("QSlider{border: none;} ") + tooltip;
    const std::string vertical_sheet =
        "QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px   2px 0px   0px;}"
        "QSlider::handle:vertical{height:35px;background:rgba(127,127,127,127);margin:  0px  -2px 0px   0px;}";
    const std::vector<fader_kind> kinds = {
        {strips[0].path, &strips[0], QSize(230, 22), Qt::Horizontal, normal_sheet.c_str()},
        {strips[1].path, &strips[1], QSize(230, 22), Qt::Horizontal, normal_sheet.c_str()},
        {strips[2].path, &strips[2], QSize(185, 22), Qt::Horizontal, medium_sheet.c_str()},
        {strips[3].path, &strips[3], QSize(81, 12), Qt::Horizontal, small_sheet.c_str()},
        {strips[5].path, &strips[5], QSize(22, 230), Qt::Vertical, vertical_sheet.c_str()},
        {strips[6].path, &strips[6], QSize(22, 230), Qt::Vertical, vertical_sheet.c_str()},
    };
    for (const fader_kind& k : kinds) {
        const QImage img = load(k.path);
        // Cell i is the drawing for value i of 0 to 120, so the first, middle and last cells are
        // set against a slider at that same value.
        for (int i : {0, 60, 120}) {
            probe_slider slider(k.orientation);
            slider.setRange(0, 120);
            slider.setValue(i);
            slider.setStyleSheet(k.style_sheet);
            slider.setFixedSize(k.size);
            const QRect handle = slider.handle();
            const bool vertical = k.orientation == Qt::Vertical;
            const auto [lo, hi] = knob_span(img, k.geometry->cell(i), vertical);
            // Both ends are inclusive: QRect::right() and bottom() give the last pixel, matching
            // hi as the last knob line.
            EXPECT_EQ(lo, vertical ? handle.top() : handle.left()) << k.path << " cell " << i;
            EXPECT_EQ(hi, vertical ? handle.bottom() : handle.right()) << k.path << " cell " << i;
        }
    }
}

TEST(art_faders, the_medium_slot_is_open_where_the_knob_is_not) {
    // The medium fader has the narrower content, 185 pixels wide.
    const strip& s = strips[2];
    const QImage img = load(s.path);
    for (int i = 0; i < s.count; ++i) {
        const QRect cell = s.cell(i);
        const auto [lo, hi] = knob_span(img, cell, false);
        ASSERT_GE(lo, 0) << "cell " << i;
        // Rows 7 to 10 of columns 12 to 170 form the slot; each of those pixels outside the knob's
        // span must be fully transparent.
        for (int y = 7; y <= 10; ++y)
            for (int x = 12; x <= 170; ++x) {
                if (x >= lo && x <= hi) continue;
                ASSERT_EQ(qAlpha(img.pixel(cell.left() + x, cell.top() + y)), 0)
                    << "cell " << i << " at " << x << "," << y;
            }
    }
}

TEST(art_dial, the_pointer_follows_qdials_sweep) {
    // The dial strip holds 61 cells of 69 pixels each, stacked downwards.
    const strip& s = strips[7];
    const QImage img = load(s.path);
    const struct {
        int cell;
        double degrees;
    } cases[] = {{0, 240.0}, {30, 90.0}, {60, -60.0}, {15, 165.0}};
    for (const auto& c : cases) {
        const QRect cell = s.cell(c.cell);
        double sx = 0, sy = 0, w = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                const QRgb p = img.pixel(cell.left() + x, cell.top() + y);
                // Only bright pixels that are at least half opaque count as the pointer.
                if (brightness(p) < 150 || qAlpha(p) < 128) continue;
                // Offsets are taken from the point (18.5, 24.5) inside the cell, which the test
                // uses as the dial's centre, and each pixel is measured at its centre.
                sx += x + 0.5 - 18.5;
                sy += y + 0.5 - 24.5;
                w += 1;
            }
        ASSERT_GT(w, 0) << "cell " << c.cell;
        // y is negated because image rows grow downwards while the angle counts counter-clockwise
        // from the right.
        const double angle = std::atan2(-sy / w, sx / w) * 180.0 / M_PI;
        // Wraps the difference into -180 to 180: an angle of 178 against 165 gives fmod(553, 360)
        // - 180 = 13, and -179 against 165 gives fmod(196, 360) - 180 = 16.
        double diff = std::fmod(angle - c.degrees + 540.0, 360.0) - 180.0;
        EXPECT_LT(std::abs(diff), 3.0) << "cell " << c.cell << " points at " << angle;
    }
}

// ---- icons ----

struct icon_use {
    // An icon with the button size it is centred in; multicolour picks which colour check it must
    // pass.
    const char* path;
    int button_width, button_height;
    bool multicolour;
};

const std::vector<icon_use> icons = {
    {":/images/icon_paste.png", 23, 22, false},
    {":/images/icon_arrow_left.png", 23, 22, false},
    {":/images/icon_arrow_right.png", 23, 22, false},
    {":/images/icon_load.png", 23, 22, false},
    {":/images/icon_save.png", 23, 22, false},
    {":/images/icon_eye_active.png", 23, 22, false},
    {":/images/icon_hatching_on.png", 23, 22, false},
    {":/images/icon_reset.png", 23, 22, false},
    {":/images/icon_pipette.png", 23, 22, false},
    {":/images/icon_pipette_plus.png", 23, 22, false},
    {":/images/icon_undo.png", 23, 22, false},
    {":/images/icon_redo.png", 23, 22, false},
    {":/images/auto_radius.png", 23, 22, false},
    {":/images/auto_radius_all.png", 23, 22, false},
    {":/images/icon_mask_active.png", 23, 22, false},
    {":/images/icon_trash.png", 23, 22, false},
    {":/gui/icons_round_buttons/trash.png", 23, 22, false},
    {":/images/falloff_linear.png", 19, 19, false},
    {":/images/falloff_smooth.png", 19, 19, false},
    {":/images/falloff_constant.png", 19, 19, false},
    {":/images/icon_settings.png", 27, 26, false},
    {":/images/icon_about.png", 27, 26, false},
    {":/images/icon_help.png", 27, 26, false},
    {":/gui/graphics_view/external_view.png", 31, 31, false},
    {":/images/icon_eye_inactive.png", 23, 22, true},
    {":/images/icon_hatching_off.png", 23, 22, true},
    {":/images/auto_radius_disabled.png", 23, 22, true},
    {":/images/auto_radius_all_disabled.png", 23, 22, true},
    {":/images/icon_mask_inactive.png", 23, 22, true},
    {":/images/farbkreise_2-way.png", 33, 22, true},
    {":/images/farbkreise_3-way.png", 46, 22, true},
};

TEST(art_icons, centred_icons_stay_inside_the_buttons_border) {
    for (const icon_use& u : icons) {
        const QImage img = load(u.path);
        ASSERT_FALSE(img.isNull()) << u.path;
        // The button centres the icon with integer division.
        const int ox = (u.button_width - img.width()) / 2;
        const int oy = (u.button_height - img.height()) / 2;
        // The inner area leaves 3 pixels on each side: a 15×15 icon on a 23×22 button sits at (4,
        // 3) and covers x 4 to 18 and y 3 to 17, inside the inner x 3 to 19 and y 3 to 18.
        const QRect inner(3, 3, u.button_width - 6, u.button_height - 6);
        bool any = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(img.pixel(x, y)) == 0) continue;
                any = true;
                EXPECT_TRUE(inner.contains(ox + x, oy + y)) << u.path << " pixel " << x << "," << y;
            }
        EXPECT_TRUE(any) << u.path;
    }
}

TEST(art_icons, masks_are_white_and_multicolour_icons_hold_the_exact_key) {
    // Compared as a whole QRgb, so a key pixel must also be fully opaque, since qRgb sets alpha to
    // 255.
    const QRgb key = qRgb(129, 136, 133);
    for (const icon_use& u : icons) {
        const QImage img = load(u.path);
        bool has_key = false, all_white = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (p == key) has_key = true;
                // A white mask may use any alpha, but every visible pixel needs all three channels
                // at 250 or above.
                if (qAlpha(p) > 0 && (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250)) all_white = false;
            }
        if (u.multicolour)
            EXPECT_TRUE(has_key) << u.path << " has no opaque pixel of rgb(129,136,133)";
        else
            EXPECT_TRUE(all_white) << u.path << " is not a white mask";
    }
}

// ---- the cone ----

TEST(art_cone, visible_surface_points_show_their_own_colour) {
    const QImage img = load(":/gui/huvola/huvola.png");
    // Front hues only, and away from the silhouette, where pixels are partly
    // covered: seen from above, the lower half shows less of its sides.
    struct level {
        const char* what;
        int c, l, first_hue, last_hue;
    };
    // Each row fixes c and l and steps h from first_hue to last_hue by 10000; the front rim, for
    // example, checks 13 hues.
    const level levels[] = {
        {"front rim", 100000, 50000, 120000, 240000},    {"upper surface", 60000, 70000, 100000, 260000},
        {"upper surface", 20000, 90000, 100000, 260000}, {"lower surface", 60000, 30000, 140000, 220000},
        {"lower surface", 20000, 10000, 140000, 220000},
    };
    for (const level& lv : levels) {
        for (int h = lv.first_hue; h <= lv.last_hue; h += 10000) {
            const kv::cone_projection p = kv::cone_project(h, lv.c, lv.l);
            // floor picks the pixel that contains the projected point.
            const QRgb px = img.pixel(int(std::floor(p.x)), int(std::floor(p.y)));
            int r = 0, g = 0, b = 0;
            kv::hcl_to_rgb_8(h, lv.c, lv.l, r, g, b);
            EXPECT_EQ(qAlpha(px), 255) << lv.what << " hue " << h;
            // Each channel may differ by up to 2 from what hcl_to_rgb_8 gives for the same point.
            EXPECT_LE(std::abs(qRed(px) - r), 2) << lv.what << " hue " << h;
            EXPECT_LE(std::abs(qGreen(px) - g), 2) << lv.what << " hue " << h;
            EXPECT_LE(std::abs(qBlue(px) - b), 2) << lv.what << " hue " << h;
        }
    }
}

TEST(art_cone, outside_is_transparent_and_the_ends_are_white_and_black) {
    const QImage img = load(":/gui/huvola/huvola.png");
    // The four corners and two points near the edges lie outside the cone and must be fully
    // transparent.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(439, 0), QPoint(0, 337), QPoint(439, 337), QPoint(5, 20), QPoint(430, 320)})
        EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // Near the top, column 220 must average 235 or more; near the bottom, column 219 must average
    // 20 or less.
    for (int y : {9, 10, 12}) EXPECT_GE(brightness(img.pixel(220, y)), 235) << "below the white end, row " << y;
    for (int y : {335, 334, 332}) EXPECT_LE(brightness(img.pixel(219, y)), 20) << "above the black end, row " << y;
}

// ---- fonts ----

TEST(art_fonts, both_fonts_load_as_freesans) {
    for (const char* path : {":/images/FreeSans.ttf", ":/images/FreeSansBold.ttf"}) {
        // addApplicationFont returns -1 when the font cannot be loaded.
        const int id = QFontDatabase::addApplicationFont(path);
        ASSERT_GE(id, 0) << path;
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("FreeSans")) << path;
    }
}

// ---- the generator ----

std::map<QString, QByteArray> digests_of(const QString& dir) {
    // Maps each file's path relative to dir to the SHA-256 of its contents.
    std::map<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        // A file that cannot be opened is left out of the map.
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Cutting the root off makes both runs' files share keys, so the maps compare file by
        // file.
        out[file.mid(dir.size())] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

TEST(art_generator, two_runs_write_identical_bytes) {
    // The generator and the fonts it is given are found under the build folder that
    // HUVOLA_BUILD_DIR names.
    const QString tools = QStringLiteral(HUVOLA_BUILD_DIR "/tools/art");
    test_support::temp_dir dir;
    for (const char* run : {"/a", "/b"}) {
        QProcess make_art;
        make_art.start(tools + "/make_art",
                       {dir.path() + run, tools + "/art/images/FreeSans.ttf", tools + "/art/images/FreeSansBold.ttf"});
        // Each run gets up to 120 seconds; a timeout or a non-zero exit stops the test and shows
        // the error text.
        ASSERT_TRUE(make_art.waitForFinished(120000)) << make_art.errorString().toStdString();
        ASSERT_EQ(make_art.exitCode(), 0) << make_art.readAllStandardError().toStdString();
    }
    const auto a = digests_of(dir.path() + "/a");
    const auto b = digests_of(dir.path() + "/b");
    // Requiring more than 60 files keeps two runs that wrote almost nothing from passing as equal.
    EXPECT_GT(a.size(), 60u);
    // Comparing the maps checks the same set of relative paths and the same digest for each.
    EXPECT_EQ(a, b);
}

}  // namespace
