// Toggle groups, the switch and the combobox that acts as a button.
#include "kv/widgets/button_toggle.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(button_toggle, group_keeps_at_most_one_and_with_keep_one_at_least_one) {
    kv::button_toggle a("a");
    // Passing a as the third argument joins b and c to a's group, which then holds all three.
    kv::button_toggle b("b", nullptr, &a);
    kv::button_toggle c("c", nullptr, &a);
    EXPECT_EQ(a.group->size(), 3u);
    // keep_one is set on every member, so each one refuses to leave the group with no checked
    // member.
    for (auto* t : {&a, &b, &c}) t->keep_one = true;

    a.setChecked(true);
    EXPECT_TRUE(a.isChecked());
    // The only checked member cannot be unchecked.
    a.setChecked(false);
    EXPECT_TRUE(a.isChecked());
    // Checking another unchecks the first.
    b.setChecked(true);
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());

    // A user click on the checked member does not leave the group empty.
    b.resize(20, 20);
    // A user click on the only checked member leaves it checked. A click on another member moves
    // both the check and frame_on to it.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.isChecked());
    c.resize(20, 20);
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_TRUE(c.isChecked());
    EXPECT_FALSE(b.isChecked());
    EXPECT_TRUE(c.frame_on);
    EXPECT_FALSE(b.frame_on);
}

TEST(button_toggle, without_keep_one_a_member_may_be_unchecked) {
    kv::button_toggle a("a");
    kv::button_toggle b("b", nullptr, &a);
    // Without keep_one, the only checked member can be unchecked, leaving none checked.
    a.setChecked(true);
    a.setChecked(false);
    EXPECT_FALSE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
}

TEST(button_toggle, a_destroyed_member_leaves_the_group) {
    kv::button_toggle a("a");
    {
        // b's destruction is expected to remove it from the shared group, so the size drops from 2
        // to 1.
        kv::button_toggle b("b", nullptr, &a);
        EXPECT_EQ(a.group->size(), 2u);
    }
    EXPECT_EQ(a.group->size(), 1u);
    a.setChecked(true);  // touches no freed member
    EXPECT_TRUE(a.isChecked());
}

TEST(button_toggle_switch, sheet_follows_the_state) {
    kv::button_toggle_switch s(":/gui/button/off.png", ":/gui/button/on.png");
    s.resize(30, 15);
    // The background image follows the checked state: the first path when unchecked, the second
    // when checked.
    EXPECT_TRUE(s.styleSheet().startsWith("QPushButton{background-image:url(:/gui/button/off.png);}"));
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_TRUE(s.isChecked());
    EXPECT_TRUE(s.styleSheet().startsWith("QPushButton{background-image:url(:/gui/button/on.png);}"));

    // Toggling on press: a left press on a checked switch does not toggle.
    s.toggle_on_press = true;
    // With toggle_on_press, a left press on the checked switch is expected to leave it checked.
    QTest::mousePress(&s, Qt::LeftButton);
    EXPECT_TRUE(s.isChecked());
    QTest::mouseRelease(&s, Qt::LeftButton);
}

TEST(button_combobox, press_emits_clicked_and_paints_only_its_hook) {
    QWidget window;
    window.resize(200, 100);
    auto* c = new kv::button_combobox(&window);
    c->resize(60, 20);
    c->custom_paint = [](QPainter& p) { p.fillRect(0, 0, 60, 20, QColor(0, 0, 255)); };
    QSignalSpy clicked(c, &kv::button_combobox::clicked);
    // A press emits clicked and clears skip_popup, and the popup stays hidden.
    c->skip_popup = true;
    QTest::mousePress(c, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(c->skip_popup);
    EXPECT_TRUE(c->popup_widget.isHidden());

    // Each showPopup call toggles the popup. It is parented to the window and placed at y 19, one
    // less than the combobox height of 20.
    c->showPopup();
    EXPECT_FALSE(c->popup_widget.isHidden());
    EXPECT_EQ(c->popup_widget.parentWidget(), &window);
    EXPECT_EQ(c->popup_widget.pos(), QPoint(0, 19));
    c->showPopup();
    EXPECT_TRUE(c->popup_widget.isHidden());
    EXPECT_EQ(QColor(c->grab().toImage().pixel(30, 10)), QColor(0, 0, 255));
}
