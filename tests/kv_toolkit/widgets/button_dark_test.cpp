// The dark button: its style sheet, icon recolouring, the painter's choice of
// image, momentary checking; the flat and round variants.
#include "kv/widgets/button_dark.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const kv::pixel_argb hover(255, 240, 240, 240);
const kv::pixel_argb normal(255, 129, 136, 133);

// The fragments must appear in this order.
void expect_in_order(const QString& sheet, const QStringList& fragments) {
    // `at` moves past the end of each match, so the next fragment is searched only after it. When
    // a fragment is missing, `at` stays put and the remaining fragments are still searched from
    // the last match. Example: "a" then "b" in "xaxb": "a" is found at 1, `at` becomes 2, and "b"
    // is found at 3.
    int at = 0;
    for (const QString& f : fragments) {
        const int found = sheet.indexOf(f, at);
        EXPECT_GE(found, 0) << "missing in order: " << f.toStdString() << "\nsheet: " << sheet.toStdString();
        if (found >= 0) at = found + f.size();
    }
}

// The sheet's last rule is expected to be this one: the disabled text takes the normal grey at
// half opacity. The test at the second block shows that this colour follows set_text_color.
const char* const disabled_rule = "QPushButton::disabled{color:rgba(129,136,133,50%);}";

// An icon written to a temporary file.
struct icon_file {
    // The image is saved as a PNG inside a temporary directory owned by the struct, so `path`
    // stays valid only while the icon_file lives.
    explicit icon_file(const QImage& image) {
        path = dir.file("icon.png");
        image.save(path);
    }
    test_support::temp_dir dir;
    QString path;
};

QImage filled(int w, int h, QColor c) {
    // ARGB32 keeps the alpha of the fill colour, which the transparent and half-transparent pixels
    // in later tests rely on.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// What the icon painter draws on a transparent canvas of the button's size.
QImage icon_face(kv::button_dark& b) {
    // A transparent start means any pixel left at alpha 0 was not drawn by the icon painter. The
    // button is passed as its own widget argument.
    QImage canvas(b.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    b.icon_paint(p, &b);
    return canvas;
}

}  // namespace

TEST(button_dark, style_sheet_table) {
    {
        kv::button_dark b("default");
        // The default sheet is expected to hold, in order: the normal image, alignment and
        // background, the default padding, the hover colour, a tooltip rule, checked and pressed
        // rules that both use the pressed image, and the disabled rule last.
        expect_in_order(
            b.styleSheet(),
            {"QPushButton{", "dark_normal.png", "text-align:center;;background:transparent;", "padding: 0.25em 1em;",
             "QPushButton::hover{color:#f0f0f0;}", "QToolTip{", "QPushButton::checked{", "dark_pressed.png",
             "QPushButton::pressed{", "dark_pressed.png", disabled_rule});
        EXPECT_TRUE(b.styleSheet().endsWith(disabled_rule));
        // The "50%" in the disabled rule is followed by a semicolon and passes. Any percent sign
        // followed directly by a digit fails.
        EXPECT_FALSE(b.styleSheet().contains(QRegularExpression("%\\d")));
    }
    {
        kv::button_dark b("padded and coloured");
        // The extra padding is expected as explicit left and right pixels, and the text colour as
        // rgba with an integer alpha of 255. The disabled rule keeps the same RGB at 50%.
        b.set_extra_padding(10);
        b.set_text_color(kv::pixel_argb(255, 129, 136, 133));
        expect_in_order(b.styleSheet(),
                        {"text-align:center;padding-left: 10px; padding-right: 10px;color:rgba(129,136,133,255);;"
                         "background:transparent;"});
        EXPECT_TRUE(b.styleSheet().endsWith(disabled_rule));
        b.set_text_color(kv::pixel_argb(255, 10, 20, 30));
        EXPECT_TRUE(b.styleSheet().endsWith("QPushButton::disabled{color:rgba(10,20,30,50%);}"));
        // After the reset, the custom colour must be gone from both the normal and the disabled
        // rules.
        b.reset_text_color();
        EXPECT_FALSE(b.styleSheet().contains("rgba(10,20,30"));
    }
    {
        kv::button_dark b("header");
        // With the type "header" the images take the header_ prefix. With this combination of
        // set_style flags, the sheet is expected to lose its checked and pressed rules.
        b.set_type("header");
        b.set_text_align("left");
        b.set_style(false, false, true, false);
        expect_in_order(b.styleSheet(), {"header_normal.png", "text-align:left;"});
        EXPECT_FALSE(b.styleSheet().contains("::checked"));
        EXPECT_FALSE(b.styleSheet().contains("::pressed"));
    }
    {
        // enable_padding is static and is read when a button is built. The button made while it is
        // false has no default padding, even after the flag is restored. Restoring it at once also
        // keeps the shared flag from leaking into later tests.
        kv::button_dark::enable_padding = false;
        kv::button_dark b("no padding");
        kv::button_dark::enable_padding = true;
        EXPECT_FALSE(b.styleSheet().contains("padding: 0.25em 1em;"));
        kv::button_dark later("padding");
        EXPECT_TRUE(later.styleSheet().contains("padding: 0.25em 1em;"));
    }
}

TEST(button_dark, flat_shows_the_dark_sheet_until_its_first_setter) {
    // The flat variant starts with the dark sheet and zero margins. Its first setter replaces the
    // sheet with one built on blank_ images and a 12px font, with no dark_ image left.
    kv::button_dark_flat b("flat");
    EXPECT_TRUE(b.styleSheet().contains("dark_normal.png"));
    EXPECT_EQ(b.contentsMargins(), QMargins(0, 0, 0, 0));
    b.set_type("dark");
    expect_in_order(b.styleSheet(), {"blank_normal.png", "font-size:12px;", "QPushButton::checked      {",
                                     "QPushButton::checked:hover{", "QPushButton::checked      {", disabled_rule});
    EXPECT_FALSE(b.styleSheet().contains("dark_"));
    EXPECT_FALSE(b.styleSheet().contains(QRegularExpression("%\\d")));
    // The derived class is expected to carry its own meta-object under its namespaced name.
    EXPECT_STREQ(b.metaObject()->className(), "kv::button_dark_flat");
}

TEST(button_dark, round_builds_its_sheet_at_once) {
    // The round variant builds its sheet in the constructor: rounded corners, checked rules, and
    // no border images.
    kv::button_dark_round b("round");
    expect_in_order(b.styleSheet(), {"border-radius:5px;", "QPushButton::checked{color:#d0d0d0;",
                                     "QPushButton::checked      {", disabled_rule});
    EXPECT_FALSE(b.styleSheet().contains("border-image"));
}

TEST(button_dark, checked_icon_keeps_the_checked_rule_until_the_next_rebuild) {
    icon_file icon(filled(3, 3, Qt::white));
    kv::button_dark b("b");
    // set_checked_icon clears pressed_image_when_checked and adds a checked rule. The next
    // rebuild, triggered here by set_text_align, is expected to drop that rule.
    b.set_checked_icon(icon.path, 0, 0, hover, normal);
    EXPECT_FALSE(b.pressed_image_when_checked);
    EXPECT_TRUE(b.styleSheet().contains("QPushButton::checked{"));
    b.set_text_align("left");
    EXPECT_FALSE(b.styleSheet().contains("QPushButton::checked{"));
}

TEST(button_dark, single_colour_icons_keep_only_the_alpha) {
    // A 2x1 icon: the left pixel is transparent, the right one opaque green. Recolouring keeps
    // each pixel's alpha and replaces its RGB with the state colour.
    QImage image = filled(2, 1, Qt::transparent);
    image.setPixelColor(1, 0, QColor(10, 200, 30, 255));
    icon_file icon(image);
    kv::button_dark b;
    b.set_icon(icon.path, 0, 0, hover, normal);
    const auto& h = b.icon_highlighter;
    ASSERT_TRUE(h.image_normal && h.image_hover && h.image_disabled);
    EXPECT_EQ(h.icon_width, 2);
    struct row {
        const QImage* image;
        QColor opaque_pixel;
    };
    // The disabled image uses the normal colour at alpha 127, about half of the opaque 255.
    const row rows[] = {
        {h.image_normal.get(), QColor(129, 136, 133, 255)},
        {h.image_hover.get(), QColor(240, 240, 240, 255)},
        {h.image_disabled.get(), QColor(129, 136, 133, 127)},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.image->pixelColor(1, 0), r.opaque_pixel);
        // Transparent stays invisible in every state.
        EXPECT_EQ(r.image->pixelColor(0, 0).alpha(), 0);
    }
}

TEST(button_dark, multicolour_icons_shift_by_the_key_pixel) {
    // The key pixel is the one nearest the normal colour. Each image shifts every pixel by the
    // difference between its state colour and that key.
    QImage image = filled(3, 1, QColor(10, 20, 30));
    image.setPixelColor(1, 0, QColor(120, 130, 140));  // nearest to the normal colour
    image.setPixelColor(2, 0, QColor(200, 200, 200, 200));
    icon_file icon(image);
    kv::button_dark b;
    b.set_multicolor_icon(icon.path, 0, 0, hover, normal);
    const auto& h = b.icon_highlighter;
    EXPECT_TRUE(h.multicolor);
    EXPECT_EQ(h.image_normal->pixelColor(1, 0), QColor(120, 130, 140));
    // +120, +110, +100, clamped at 255; alpha kept.
    EXPECT_EQ(h.image_hover->pixelColor(0, 0), QColor(130, 130, 130));
    EXPECT_EQ(h.image_hover->pixelColor(1, 0), QColor(240, 240, 240));
    EXPECT_EQ(h.image_hover->pixelColor(2, 0), QColor(255, 255, 255, 200));
    // The disabled image keeps the colours and halves the alpha: 255 becomes 127 and 200 becomes
    // 100.
    EXPECT_EQ(h.image_disabled->pixelColor(1, 0), QColor(120, 130, 140, 127));
    EXPECT_EQ(h.image_disabled->pixelColor(2, 0), QColor(200, 200, 200, 100));
}

TEST(button_dark, painter_chooses_disabled_then_hover_then_checked_then_normal) {
    icon_file icon(filled(1, 1, Qt::white));
    kv::button_dark b;
    b.resize(20, 20);
    b.setCheckable(true);
    b.set_icon(icon.path, 3, 4, hover, normal);
    struct row {
        const char* state;
        bool enabled, under_mouse, checked, highlight_when_checked;
        QColor expected;
    };
    // The rows show the painter's priority. Disabled beats everything, then hover. Checked shows
    // the hover image only when highlight_when_checked is set. Otherwise the normal image is used.
    const QColor n(129, 136, 133), h(240, 240, 240), d(129, 136, 133, 127);
    const row rows[] = {
        {"normal", true, false, false, true, n},
        {"hover", true, true, false, true, h},
        {"checked", true, false, true, true, h},
        {"checked without highlight", true, false, true, false, n},
        {"disabled beats hover and checked", false, true, true, true, d},
    };
    for (const row& r : rows) {
        b.setEnabled(r.enabled);
        // Setting WA_UnderMouse directly stands in for hovering, with no mouse event sent.
        b.setAttribute(Qt::WA_UnderMouse, r.under_mouse);
        b.setChecked(r.checked);
        b.highlight_when_checked = r.highlight_when_checked;
        // The 1x1 icon is drawn at the offset (3,4) given to set_icon. A difference of one per
        // channel is allowed, and blue is not compared.
        const QColor got = icon_face(b).pixelColor(3, 4);
        EXPECT_NEAR(got.red(), r.expected.red(), 1) << r.state;
        EXPECT_NEAR(got.green(), r.expected.green(), 1) << r.state;
        EXPECT_NEAR(got.alpha(), r.expected.alpha(), 1) << r.state;
    }
}

TEST(button_dark, icon_is_centred_with_minus_one_and_framed_when_checked) {
    icon_file icon(filled(13, 5, Qt::white));
    kv::button_dark b;
    b.resize(23, 21);
    // An offset of -1 centres the icon. Horizontally, (23-13)/2 = 5, so columns 5 to 17 are drawn
    // and columns 4 and 18 are not. Vertically, (21-5)/2 = 8, so row 8 is drawn and row 7 is not.
    b.set_icon(icon.path, -1, -1, hover, normal);
    const QImage face = icon_face(b);
    EXPECT_EQ(face.pixelColor(4, 10).alpha(), 0);
    EXPECT_EQ(face.pixelColor(5, 10).alpha(), 255);
    EXPECT_EQ(face.pixelColor(17, 10).alpha(), 255);
    EXPECT_EQ(face.pixelColor(18, 10).alpha(), 0);
    EXPECT_EQ(face.pixelColor(10, 7).alpha(), 0);
    EXPECT_EQ(face.pixelColor(10, 8).alpha(), 255);

    // The expected width of 23 matches the icon width 13 plus the margins 4 and 6.
    b.adjust_width_to_icon(4, 6);
    EXPECT_EQ(b.width(), 23);

    b.resize(23, 21);
    b.setCheckable(true);
    b.setChecked(true);
    b.frame_when_checked = true;
    // With frame_when_checked on a checked button, a frame in the normal grey is expected at the
    // left edge.
    EXPECT_EQ(icon_face(b).pixelColor(0, 15), QColor(129, 136, 133));
}

TEST(button_dark, checked_and_pressed_icons_switch_with_the_state) {
    icon_file plain(filled(1, 1, Qt::white));
    kv::button_dark b;
    b.resize(10, 10);
    b.setCheckable(true);
    b.set_icon(plain.path, 0, 0, hover, normal);
    // The checked icon's normal colour is green. Since highlight_when_checked is off, a checked
    // button shows green, and an unchecked one shows the plain icon's grey.
    b.set_checked_icon(plain.path, 0, 0, kv::pixel_argb(255, 0, 0, 250), kv::pixel_argb(255, 0, 250, 0));
    b.highlight_when_checked = false;
    b.setChecked(true);
    EXPECT_EQ(icon_face(b).pixelColor(0, 0), QColor(0, 250, 0));
    b.setChecked(false);
    EXPECT_EQ(icon_face(b).pixelColor(0, 0), QColor(129, 136, 133));

    // The last setter wins: a pressed icon drops the checked behaviour.
    b.set_pressed_icon(plain.path, 0, 0, hover, kv::pixel_argb(255, 250, 0, 0));
    // After set_pressed_icon, checking no longer changes the image. Only the down state shows the
    // pressed icon's red.
    b.setChecked(true);
    EXPECT_EQ(icon_face(b).pixelColor(0, 0), QColor(129, 136, 133));
    b.setDown(true);
    EXPECT_EQ(icon_face(b).pixelColor(0, 0), QColor(250, 0, 0));
}

TEST(button_dark, missing_icon_is_reported_and_draws_nothing) {
    kv::button_dark b;
    b.resize(10, 10);
    {
        // The catcher collects messages only while it lives. Exactly one message is expected for
        // the unreadable path.
        widget_test::message_catcher catcher;
        b.set_icon(":/no/such/icon.png", 0, 0, hover, normal);
        ASSERT_EQ(catcher.messages.size(), 1);
        EXPECT_EQ(catcher.messages[0], "Can't open icon \":/no/such/icon.png\"");
    }
    // The path is kept even though loading failed. With no images, the painter draws nothing, and
    // a full grab still paints.
    EXPECT_EQ(b.icon_highlighter.path, ":/no/such/icon.png");
    const QImage face = icon_face(b);
    EXPECT_EQ(face.pixelColor(0, 0).alpha(), 0);
    b.grab();  // paints without trouble
}

TEST(button_dark, icon_painter_refuses_other_buttons) {
    icon_file icon(filled(1, 1, Qt::white));
    kv::button_dark b;
    b.set_icon(icon.path, 0, 0, hover, normal);
    QPushButton other;
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter p(&canvas);
    // Painting for a widget other than the button is expected to throw a string containing this
    // fragment.
    const std::string thrown = test_support::thrown_string([&] { b.icon_paint(p, &other); });
    EXPECT_NE(thrown.find("bd"), std::string::npos) << thrown;
}

TEST(button_dark, momentary_check_holds_on_left_and_toggles_on_right) {
    kv::button_dark b("eye");
    b.resize(30, 20);
    b.setCheckable(true);
    // With momentary_check, a left press checks the button and records the modifiers. The release
    // unchecks it and clears the modifiers, and no clicked signal is sent. Right clicks toggle
    // instead. release_function runs on every release: one left release plus two right ones gives
    // 3.
    b.momentary_check = true;
    QSignalSpy clicks(&b, &QPushButton::clicked);
    int releases = 0;
    b.release_function = [&](QMouseEvent*) { ++releases; };

    QTest::mousePress(&b, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(b.modifiers(), Qt::ShiftModifier);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_FALSE(b.isChecked());
    EXPECT_EQ(b.modifiers(), Qt::NoModifier);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseClick(&b, Qt::RightButton);
    EXPECT_TRUE(b.isChecked());
    QTest::mouseClick(&b, Qt::RightButton);
    EXPECT_FALSE(b.isChecked());
    EXPECT_EQ(releases, 3);

    // Without momentary_check a left click is an ordinary click.
    b.momentary_check = false;
    // With momentary_check off, a left click toggles the button and emits clicked once.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(clicks.count(), 1);
}
