// kv::button's click highlight and style merging, the HTML and custom buttons.
#include "kv/widgets/button.h"

#include "widget_test_helpers.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(button, click_highlight_through_the_style_sheet_comes_and_goes) {
    // The idle sheet has no border and a 2px margin. The highlight swaps in a 2px border with no
    // margin, so the edge is 2px either way.
    kv::button b("swatch");
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.highlighted);
    EXPECT_EQ(b.styleSheet(), "border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;");
    // The highlight turns itself off after a while. wait_for polls until it does, and the idle
    // sheet returns.
    EXPECT_TRUE(widget_test::wait_for([&] { return !b.highlighted; }));
    EXPECT_EQ(b.styleSheet(), "border:none;margin:2px 2px 2px 2px;");
}

TEST(button, swatch_sheet_round_trip) {
    // A swatch whose sheet has its own rule: the border inside the rule is
    // replaced, the margin lands after the closing brace.
    kv::button b("");
    b.setStyleSheet("QPushButton{border:1px solid black;background-color:rgb(10,20,30);}");
    // A right click highlights as well. The border inside the sheet's own rule is edited in place.
    QTest::mouseClick(&b, Qt::RightButton);
    EXPECT_EQ(b.styleSheet(),
              "QPushButton{border:2px solid rgb(222,222,222);background-color:rgb(10,20,30);}margin:0px 0px 0px 0px;");
    EXPECT_TRUE(widget_test::wait_for([&] { return !b.highlighted; }));
    EXPECT_EQ(b.styleSheet(), "QPushButton{border:none;background-color:rgb(10,20,30);}margin:2px 2px 2px 2px;");
}

TEST(button, merge_table) {
    struct row {
        const char* sheet;
        const char* declarations;
        const char* merged;
    };
    // In the second row a missing trailing semicolon is added. In the third, an existing key is
    // replaced where it stands.
    const row rows[] = {
        {"color:red;", "", "color:red;"},
        {"color:red;", "width:3px", "color:red;width:3px;"},
        {"color:red;width:3px;", "width:4px;", "color:red;width:4px;"},
        // The first declaration already stands as given: nothing is applied.
        {"color:red;width:3px;", "color:red;width:9px;", "color:red;width:3px;"},
        // An identical declaration later in the list drops the earlier changes too.
        {"color:red;width:3px;", "color:blue;width:3px;height:1px;", "color:red;width:3px;"},
        // Keys are found at their first occurrence, inside any rule.
        {"QLabel{color:red;}QPushButton{color:green;}", "color:blue;", "QLabel{color:blue;}QPushButton{color:green;}"},
    };
    for (const row& r : rows) {
        kv::button b("");
        b.setStyleSheet(r.sheet);
        b.merge_style(r.declarations);
        EXPECT_EQ(b.styleSheet(), r.merged) << r.sheet << " + " << r.declarations;
    }
}

TEST(button, release_emits_clicked_released_toggled_and_ends_the_press) {
    kv::button b("b");
    b.setCheckable(true);
    QStringList order;
    // Each slot records its signal, so the test can check that clicked comes before released and
    // toggled comes last. After the click the button is expected to be unchecked and not down.
    QObject::connect(&b, &QPushButton::clicked, [&](bool checked) { order << QString("clicked %1").arg(checked); });
    QObject::connect(&b, &QPushButton::released, [&] { order << "released"; });
    QObject::connect(&b, &QPushButton::toggled, [&](bool checked) { order << QString("toggled %1").arg(checked); });
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(order, QStringList({"clicked 0", "released", "toggled 0"}));
    EXPECT_FALSE(b.isDown());
    EXPECT_FALSE(b.isChecked());
}

TEST(button, highlight_rectangle_draws_a_frame_and_leaves_the_sheet) {
    // The given rectangle (0,0)-(22,21) is expected to become (4,4)-(23,22): the top-left corner
    // moves by 4 and the bottom-right corner by 1.
    kv::button b(nullptr, QRect(QPoint(0, 0), QPoint(22, 21)));
    EXPECT_EQ(b.highlight_rect, QRect(QPoint(4, 4), QPoint(23, 22)));
    b.resize(30, 30);
    const QString sheet = b.styleSheet();
    QTest::mouseClick(&b, Qt::LeftButton);
    // With a valid rectangle, the highlight is a painted frame in (222,222,222), and the sheet is
    // left as it was.
    EXPECT_EQ(b.styleSheet(), sheet);
    ASSERT_TRUE(b.highlighted);
    const QImage on = b.grab().toImage();
    EXPECT_EQ(QColor(on.pixel(4, 12)), QColor(222, 222, 222));
    EXPECT_EQ(QColor(on.pixel(23, 12)), QColor(222, 222, 222));
    EXPECT_EQ(QColor(on.pixel(12, 4)), QColor(222, 222, 222));
    b.deaktivate_highlight();
    const QImage off = b.grab().toImage();
    EXPECT_NE(QColor(off.pixel(4, 12)), QColor(222, 222, 222));
}

TEST(button_html, face_is_the_rendered_html) {
    // The HTML is rendered into the icon, wider than 20 pixels, and the button text stays empty.
    kv::button_html b("<b>bold</b> text");
    EXPECT_TRUE(b.text().isEmpty());
    EXPECT_FALSE(b.icon().isNull());
    EXPECT_GT(b.iconSize().width(), 20);
    // Its rectangle is invalid, so it highlights through the sheet.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.styleSheet().contains("border:2px solid rgb(222,222,222);"));
    EXPECT_STREQ(b.metaObject()->className(), "kv::button_html");
}

TEST(button_custom, paints_only_through_its_hook) {
    kv::button_custom b;
    b.resize(10, 10);
    // The hook fills only the left half red, so the right half shows whether anything else paints
    // red.
    b.custom_paint = [](QPainter& p) { p.fillRect(0, 0, 5, 10, QColor(255, 0, 0)); };
    const QImage face = b.grab().toImage();
    EXPECT_EQ(QColor(face.pixel(2, 5)), QColor(255, 0, 0));
    EXPECT_NE(QColor(face.pixel(7, 5)), QColor(255, 0, 0));
}
