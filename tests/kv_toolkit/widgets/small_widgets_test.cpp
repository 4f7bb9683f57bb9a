// Check boxes, comboboxes, line edits, clickable labels, panels and the
// histogram frame.
#include "kv/widgets/checkbox.h"
#include "kv/widgets/clickable_label.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/histogram.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/panel.h"

#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The prefix every checkbox sheet starts with when init gets spacing 4 and text colour
// rgb(198,213,210): spacing, colour and margin, then the shared tooltip rule. The tests check it
// with startsWith, so the indicator rules the checkbox adds must all come after it.
const char* const base_default =
    "QCheckBox{spacing:4px;color:rgb(198,213,210);margin: 2px 0px 2px 2px;}QToolTip{border:1px solid "
    "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

}  // namespace

// Each row passes a fill colour and checked and unchecked image paths to init, then lists
// substrings the sheet must hold and must not hold. A fill with alpha 0 leads to image rules,
// while any other fill leads to background-color indicator rules; alpha 4 already counts as
// coloured. An unchecked image given without a checked one is dropped, and a checked image alone
// keeps the toolkit's unchecked images.
TEST(checkbox, init_template_table) {
    struct row {
        const char* what;
        QColor fill;
        QString checked, unchecked;
        QStringList expected;
        QStringList absent;
    };
    const row rows[] = {
        {"toolkit images",
         QColor(0, 0, 0, 0),
         "",
         "",
         {"enabled:checked{image:url(:/gui/checkbox/checked.png);}",
          "!enabled:checked{image:url(:/gui/checkbox/disabled_checked.png);}"},
         {"background-color:rgba"}},
        {"red box",
         QColor(255, 0, 0),
         "",
         "",
         {"QCheckBox::indicator:unchecked{background-color:rgba(255,0,0,255);border:1px solid rgb(99,99,99);",
          "QCheckBox::indicator:checked{background-color:rgba(255,0,0,255);border:3px solid rgb(255,255,255);"},
         {"image:url"}},
        {"both images",
         QColor(0, 0, 0, 0),
         ":/c.png",
         ":/u.png",
         {"enabled:unchecked{image:url(:/u.png);", "enabled:checked{image:url(:/c.png);",
          "!enabled:unchecked{image:url(:/u.png);", "!enabled:checked{image:url(:/c.png);"},
         {":/gui/checkbox/"}},
        {"checked image only",
         QColor(0, 0, 0, 0),
         ":/c.png",
         "",
         {"enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}", "enabled:checked{image:url(:/c.png);",
          "!enabled:unchecked{image:url(:/gui/checkbox/disabled_unchecked.png);}"},
         {}},
        {"unchecked image alone is ignored, transparent fill",
         QColor(0, 0, 0, 0),
         "",
         ":/u.png",
         {"image:url(:/gui/checkbox/checked.png)"},
         {":/u.png"}},
        {"unchecked image alone is ignored, coloured fill",
         QColor(1, 2, 3, 4),
         "",
         ":/u.png",
         {"background-color:rgba(1,2,3,4)"},
         {":/u.png"}},
    };
    // A fresh checkbox for each row, so no row can see a sheet left by the one before.
    for (const row& r : rows) {
        kv::checkbox c("text");
        // Spacing 4 and this text colour are exactly what base_default spells out, so the prefix
        // check holds for every row whatever the fill and images.
        c.init(4, r.fill, r.checked, r.unchecked, QColor(198, 213, 210));
        EXPECT_TRUE(c.styleSheet().startsWith(base_default)) << r.what;
        for (const QString& e : r.expected)
            EXPECT_TRUE(c.styleSheet().contains(e)) << r.what << ": " << e.toStdString();
        for (const QString& a : r.absent) EXPECT_FALSE(c.styleSheet().contains(a)) << r.what << ": " << a.toStdString();
    }
}

// Without a call to init the constructor already sets the default sheet: base_default first and
// the toolkit's disabled checked image rule last. The third constructor argument sets the checked
// state.
TEST(checkbox, default_is_spacing_four_toolkit_images_and_the_given_state) {
    kv::checkbox on("on", nullptr, true);
    EXPECT_TRUE(on.isChecked());
    EXPECT_TRUE(on.styleSheet().startsWith(base_default));
    EXPECT_TRUE(on.styleSheet().endsWith("!enabled:checked{image:url(:/gui/checkbox/disabled_checked.png);}"));
    // init replaces the whole sheet, so the new spacing and text colour show up in the first rule.
    kv::checkbox custom("c");
    custom.init(7, QColor(0, 0, 0, 0), "", "", QColor(1, 2, 3));
    EXPECT_TRUE(custom.styleSheet().startsWith("QCheckBox{spacing:7px;color:rgb(1,2,3);"));
}

// The flat checkbox paints one of three images, picked by its enabled and checked state. Each
// image is a single colour, so one pixel of a grab tells which image was drawn and where its edges
// are.
TEST(checkbox_flat, draws_the_image_of_its_state_fourteen_pixels_high) {
    test_support::temp_dir dir;
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)};
    QStringList paths;
    for (const QColor& c : colours) {
        // The image is 28 by 14, an aspect of 2, so drawn 14 pixels high it stays 28 wide.
        QImage image(28, 14, QImage::Format_ARGB32);  // aspect 2: drawn 28 x 14
        image.fill(c);
        // paths.size() is read before the append, so the files are named 0.png, 1.png and 2.png in
        // the order of colours.
        paths << dir.file(QString("%1.png").arg(paths.size()));
        image.save(paths.back());
    }
    // The paths in order: the image for enabled and checked, the one for enabled and unchecked,
    // then the disabled one, which the third row shows while checked.
    kv::checkbox_flat c("flat", paths[0], paths[1], paths[2]);
    c.resize(80, 30);
    struct row {
        bool enabled, checked;
        QColor expected;
    };
    const row rows[] = {{true, true, colours[0]}, {true, false, colours[1]}, {false, true, colours[2]}};
    for (const row& r : rows) {
        c.setEnabled(r.enabled);
        c.setChecked(r.checked);
        const QImage face = c.grab().toImage();
        // The box runs from y = 30 / 2 - 7 = 8 to 21 and from x 0 to 27.
        EXPECT_EQ(QColor(face.pixel(14, 8)), r.expected);
        EXPECT_EQ(QColor(face.pixel(27, 21)), r.expected);
        // Two pixels above the box and two to the right of it, the image's colour must not show,
        // so the image is neither drawn larger nor moved.
        EXPECT_NE(QColor(face.pixel(14, 6)), r.expected);
        EXPECT_NE(QColor(face.pixel(29, 15)), r.expected);
    }
}

// The constructor flag locks the wheel. The same downward wheel notch must leave index 1 in place
// when locked and move it when unlocked.
TEST(combobox, locked_wheel_changes_nothing_and_release_emits_clicked) {
    for (const bool locked : {true, false}) {
        kv::combobox c(locked);
        c.addItems({"a", "b", "c"});
        c.setCurrentIndex(1);
        c.resize(80, 20);
        // An angle delta of (0,-120) is one standard wheel notch downwards.
        QWheelEvent down(QPointF(10, 10), QPointF(c.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c, &down);
        if (locked)
            EXPECT_EQ(c.currentIndex(), 1);
        else
            EXPECT_NE(c.currentIndex(), 1);
    }
    kv::combobox c(false);
    c.resize(80, 20);
    QSignalSpy clicked(&c, &kv::combobox::clicked);
    // A release sent without any press before it must still emit clicked exactly once.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &release);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(c.styleSheet().contains("QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}"));
}

// The whole text is selected only after the click has been handled, so wait_for polls for it;
// checking straight after mouseClick could see the caret the click itself placed.
TEST(combobox_lineedit, focus_selects_the_whole_text_after_the_click) {
    QWidget window;
    auto* e = new kv::combobox_lineedit(&window);
    e->setText("some text");
    window.show();
    // The window is made active so the line edit can take focus from the click.
    QApplication::setActiveWindow(&window);
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(widget_test::wait_for([&] { return e->selectedText() == "some text"; }));
}

TEST(lineedit, style_follows_the_border_colour) {
    kv::lineedit e("x");
    // Qt style sheets write the :: of a class name as --, so the class kv::lineedit is addressed
    // as kv--lineedit in its own sheet.
    EXPECT_STREQ(e.metaObject()->className(), "kv::lineedit");
    EXPECT_TRUE(e.styleSheet().startsWith("kv--lineedit{    background:rgb(38,38,38);"));
    EXPECT_TRUE(e.styleSheet().contains("border: 1px solid rgb(99,99,99);"));
    EXPECT_FALSE(e.testAttribute(Qt::WA_MacShowFocusRect));
    // Changing border_color alone does nothing until update_style rebuilds the sheet from it.
    e.border_color = QColor(200, 10, 20);
    e.update_style();
    EXPECT_TRUE(e.styleSheet().contains("border: 1px solid rgb(200,10,20);"));
    // The sheet addresses the class by its style-sheet name, so it applies.
    e.ensurePolished();
    // Polishing applies the sheet, so the palette's Base colour becomes the sheet's background
    // rgb(38,38,38).
    EXPECT_EQ(e.palette().color(QPalette::Base), QColor(38, 38, 38));
}

// For each setting, a right press and release must not click. A left press clicks at once, without
// waiting for the release. Enter and Leave events switch the text decoration, which underlines
// only when asked, and the cursor is a pointing hand only in that case.
TEST(clickable_label, left_press_clicks_and_hover_underlines_only_when_asked) {
    for (const bool underline : {true, false}) {
        kv::clickable_label l("link", underline);
        QSignalSpy clicked(&l, &kv::clickable_label::clicked);
        QTest::mousePress(&l, Qt::RightButton);
        QTest::mouseRelease(&l, Qt::RightButton);
        EXPECT_EQ(clicked.count(), 0);
        QTest::mousePress(&l, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 1);
        // A button left down would keep later cases' widgets from being
        // entered by the pointer.
        QTest::mouseRelease(&l, Qt::LeftButton);

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&l, &enter);
        EXPECT_EQ(l.styleSheet().contains("text-decoration: underline;"), underline);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&l, &leave);
        EXPECT_TRUE(l.styleSheet().contains("text-decoration: none;"));
        EXPECT_EQ(l.cursor().shape(), underline ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

TEST(panel, content_starts_at_zero_when_topless_and_three_pixels_down_otherwise) {
    // The panel puts its content into an inner widget whose object name picks the border image.
    // processEvents lets the layout place the content before its geometry is read.
    for (const bool topless : {true, false}) {
        auto* content = new QWidget;
        kv::panel p(content, topless);
        p.resize(100, 60);
        p.show();
        QApplication::processEvents();
        QWidget* inner = content->parentWidget();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->objectName(), topless ? "kv--panel_topless" : "kv--panel");
        EXPECT_EQ(content->geometry().top(), topless ? 0 : 3);
        EXPECT_EQ(content->geometry().left(), 3);
        // bottom() is the last row, top + height - 1, so a bottom of inner height - 4 leaves three
        // rows of margin below, as at the left.
        EXPECT_EQ(content->geometry().bottom(), inner->height() - 4);
        EXPECT_TRUE(p.styleSheet().contains(topless ? "border_topless.png" : "border.png"));
    }
}

// Given a layout rather than a widget, the panel puts the layout on a widget of its own, so the
// layout's child ends up inside the panel.
TEST(panel, layout_content_is_put_on_a_widget_of_its_own) {
    auto* layout = new QVBoxLayout;
    auto* child = new QWidget;
    layout->addWidget(child);
    kv::panel p(layout);
    EXPECT_TRUE(p.isAncestorOf(child));
}

// curve_function is called with the rectangle the curve may use. At 453 by 70 it runs from (5,0)
// to (442,64). The pixel checks tell the frame's fill, the background around it and the grid lines
// apart.
TEST(histogram, frame_and_lines_at_453_by_70) {
    kv::histogram h;
    h.setFixedSize(453, 70);
    QRect seen;
    h.curve_function = [&](QPainter&, QRect r) { seen = r; };
    // A black image underneath means any pixel the widget leaves unpainted would show black and
    // fail the background checks.
    QImage image(453, 70, QImage::Format_ARGB32);
    image.fill(Qt::black);
    h.render(&image);
    EXPECT_EQ(seen, QRect(QPoint(5, 0), QPoint(442, 64)));

    const QColor fill(36, 36, 36);
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    // Inside the frame, away from the lines.
    EXPECT_EQ(at(100, 10), fill);
    EXPECT_EQ(at(300, 50), fill);
    // Outside the frame: the widget's plain background.
    const QColor background = at(0, 0);
    EXPECT_NE(background, fill);
    EXPECT_EQ(at(3, 30), background);
    EXPECT_EQ(at(444, 30), background);
    EXPECT_EQ(at(100, 66), background);
    // Lines: the centre line at y 32, vertical lines at x 224, 32 and 407.
    auto marked = [&](int x, int y) { return at(x, y) != fill; };
    EXPECT_TRUE(marked(100, 32));
    // Three pixels from each line the fill shows again, so the lines are thin.
    EXPECT_FALSE(marked(100, 29));
    EXPECT_FALSE(marked(100, 35));
    for (const int x : {224, 32, 407}) {
        EXPECT_TRUE(marked(x, 10)) << x;
        EXPECT_TRUE(marked(x, 60)) << x;
        EXPECT_FALSE(marked(x - 3, 10)) << x;
        EXPECT_FALSE(marked(x + 3, 10)) << x;
    }
    // The lines are lighter than the fill; the frame's edge darker.
    EXPECT_GT(at(224, 10).red(), fill.red());
    // (100,0) is the frame's top edge.
    EXPECT_LT(at(100, 0).red(), fill.red());
}
