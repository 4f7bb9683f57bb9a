// Message boxes and input dialogs, answered by a timer while they run.
#include "kv/widgets/input_dialog.h"
#include "kv/widgets/message_box.h"

#include "widget_test_helpers.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using box = QMessageBox;

// Returns the first descendant button whose text matches exactly, or nullptr. The callers click
// the result at once, so the text they pass must be on the box.
QAbstractButton* button_with_text(QWidget* w, const QString& text) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The default button of the box and the buttons in the order they were added.
struct seen_box {
    // Stays NoButton when the box has no default button, and also when look is handed a widget
    // that is not a QMessageBox.
    box::StandardButton default_button = box::NoButton;
    // Filled together with texts, so the same index in both lists names the same button.
    QList<box::StandardButton> buttons;
    QStringList texts;
    // The style sheet of the icon label inside QMessageBox, found by the object name Qt gives it.
    // It stays empty if no such label exists.
    QString icon_label_sheet;
};

// Takes a snapshot from inside a modal answer, before that answer's click closes the box. For
// anything but a QMessageBox it returns a seen_box that is still at its defaults.
seen_box look(QWidget* w) {
    auto* b = qobject_cast<QMessageBox*>(w);
    seen_box s;
    if (!b) return s;
    // standardButton maps the default button object back to its flag. It is asked only when a
    // default exists, so a box without one keeps NoButton.
    if (b->defaultButton()) s.default_button = b->standardButton(b->defaultButton());
    for (QAbstractButton* x : b->buttons()) {
        s.buttons << b->standardButton(x);
        s.texts << x->text();
    }
    if (auto* l = b->findChild<QLabel*>("qt_msgboxex_icon_label")) s.icon_label_sheet = l->styleSheet();
    return s;
}

}  // namespace

// Each row opens a box through kv::message_box and reads its default before the first button ends
// it. A single Ok becomes the default even when none is named, while two caller texts with no
// default give NoButton.
TEST(message_box, default_button_table) {
    struct row {
        const char* what;
        std::function<box::StandardButton()> show;
        box::StandardButton expected_default;
    };
    const row rows[] = {
        {"two texts, no default", [] { return kv::message_box::question(nullptr, "t", "x", "Ja", "Nein"); },
         box::NoButton},
        {"two texts, default No", [] { return kv::message_box::question(nullptr, "t", "x", "Ja", "Nein", box::No); },
         box::No},
        {"information Ok, no default", [] { return kv::message_box::information(nullptr, "t", "x", box::Ok); },
         box::Ok},
        {"Ok | Cancel, default Cancel",
         [] { return kv::message_box::warning(nullptr, "t", "x", box::Ok | box::Cancel, box::Cancel); }, box::Cancel},
        {"critical Ok, no default", [] { return kv::message_box::critical(nullptr, "t", "x", box::Ok); }, box::Ok},
    };
    // The answer is registered before r.show(), because show blocks in the box's loop until the
    // answer runs and clicks.
    for (const row& r : rows) {
        seen_box seen;
        widget_test::answer_modal([&](QWidget* w) {
            seen = look(w);
            // buttons().first() is used only to close the box. Which button it is does not matter,
            // since the row checks only the recorded default.
            qobject_cast<QMessageBox*>(w)->buttons().first()->click();
        });
        r.show();
        EXPECT_EQ(seen.default_button, r.expected_default) << r.what;
    }
}

// The caller's texts go onto standard buttons in flag order. With four texts the third answers
// YesToAll; with three texts the box holds Yes, No and Cancel, and the third text answers Cancel.
TEST(message_box, buttons_are_added_in_flag_order_with_the_callers_texts) {
    seen_box seen;
    widget_test::answer_modal([&](QWidget* w) {
        seen = look(w);
        button_with_text(w, "third")->click();
    });
    const auto answer = kv::message_box::question(nullptr, "t", "x", "first", "second", "third", "fourth");
    EXPECT_EQ(answer, box::YesToAll);
    // Only the count and two of the names are checked, because the order in which buttons() lists
    // them is not part of what is tested.
    EXPECT_EQ(seen.texts.size(), 4);
    EXPECT_TRUE(seen.texts.contains("first") && seen.texts.contains("fourth"));
    // The icon label gets its own dark sheet, so it does not inherit a background from the box's
    // sheet.
    EXPECT_EQ(seen.icon_label_sheet, "background: none; background-color: rgb(47,47,47); color: rgb(184,196,191);");

    widget_test::answer_modal([&](QWidget* w) {
        seen = look(w);
        button_with_text(w, "maybe later")->click();
    });
    EXPECT_EQ(kv::message_box::question(nullptr, "t", "x", "now", "never", "maybe later"), box::Cancel);
    // The list is sorted so that the check does not depend on layout order. The sort compares enum
    // values: Yes 0x4000 < No 0x10000 < Cancel 0x400000.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    EXPECT_EQ(seen.buttons, QList<box::StandardButton>({box::Yes, box::No, box::Cancel}));
}

// Escape answers Cancel even though the named default is Ok.
TEST(message_box, escape_and_closing_answer_cancel) {
    widget_test::answer_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(kv::message_box::warning(nullptr, "t", "x", box::Ok | box::Cancel, box::Ok), box::Cancel);

    // A box closed without a button (no escape button among Yes and Ok).
    widget_test::answer_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->done(-1); });
    // done(-1) closes a box that has neither an escape button nor a pressed button, and the
    // wrapper still maps that result to Cancel.
    EXPECT_EQ(kv::message_box::information(nullptr, "t", "x", box::Yes | box::Ok), box::Cancel);
}

// With verbose on, each answer writes one line: MessageBox, the quoted title and text, and the
// answer's name. A box closed without a button logs Cancel. verbose is shared by all boxes, so it
// is switched off again before any assertion can end the test.
TEST(message_box, verbose_logs_every_answer) {
    kv::message_box::verbose = true;
    widget_test::message_catcher catcher;
    widget_test::answer_modal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(box::Ok)->click(); });
    kv::message_box::information(nullptr, "Title", "Text", box::Ok);
    widget_test::answer_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->done(-1); });
    kv::message_box::information(nullptr, "Title", "Text", box::Ok | box::Yes);
    kv::message_box::verbose = false;
    // The catcher may collect other messages as well; only the lines naming MessageBox are
    // counted.
    const QStringList lines = catcher.messages.filter("MessageBox");
    ASSERT_EQ(lines.size(), 2) << catcher.messages.join("\n").toStdString();
    EXPECT_EQ(lines[0], "MessageBox \"Title\" \"Text\": OK");
    EXPECT_EQ(lines[1], "MessageBox \"Title\" \"Text\": Cancel");
}

// The box is built without being run. Its meta object carries the namespaced class name, and its
// sheet opens with a rule for every widget in the dark colours.
TEST(message_box, carries_the_dark_sheet_under_its_full_name) {
    kv::message_box b(box::Information, "t", "x");
    EXPECT_STREQ(b.metaObject()->className(), "kv::message_box");
    EXPECT_TRUE(b.styleSheet().startsWith("* {background-color: rgb(47,47,47);color: rgb(198,213,210); }/*"));
}

// With current index -1 and an editable list, the dialog starts with empty text. Rejecting it
// gives an empty result and sets ok to false.
TEST(input_dialog, item_outside_the_list_starts_and_cancels_empty) {
    QString start = "unset";
    widget_test::answer_modal([&](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        start = d->textValue();
        d->reject();
    });
    // ok starts true, so reading false afterwards proves that the call wrote it.
    bool ok = true;
    const QString got = kv::input_dialog::get_item(nullptr, "t", "l", {"a", "b"}, -1, true, &ok);
    EXPECT_TRUE(start.isEmpty());
    EXPECT_TRUE(got.isEmpty());
    EXPECT_FALSE(ok);

    widget_test::answer_modal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        d->setTextValue("b");
        d->accept();
    });
    EXPECT_EQ(kv::input_dialog::get_item(nullptr, "t", "l", {"a", "b"}, 0, false, &ok), "b");
    EXPECT_TRUE(ok);

    // A rejected dialog whose start index lies in the list returns that item: index 1 gives "b",
    // not an empty string.
    widget_test::answer_modal([](QWidget* w) { qobject_cast<QInputDialog*>(w)->reject(); });
    EXPECT_EQ(kv::input_dialog::get_item(nullptr, "t", "l", {"a", "b"}, 1, false, &ok), "b");
}

// get_int takes start 3, range 1..10 and step 2, and returns the accepted 7. In the second half
// the dialog is moved to 2.5 and then rejected, so get_double hands back its start value 1.25 with
// ok false.
TEST(input_dialog, numbers_come_back_when_accepted_and_the_start_value_when_cancelled) {
    bool ok = false;
    widget_test::answer_modal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        EXPECT_EQ(d->intMinimum(), 1);
        EXPECT_EQ(d->intMaximum(), 10);
        EXPECT_EQ(d->intStep(), 2);
        d->setIntValue(7);
        d->accept();
    });
    // ok starts false here, so true can only come from the call.
    EXPECT_EQ(kv::input_dialog::get_int(nullptr, "t", "l", 3, 1, 10, 2, &ok), 7);
    EXPECT_TRUE(ok);

    widget_test::answer_modal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        d->setDoubleValue(2.5);
        d->reject();
    });
    EXPECT_EQ(kv::input_dialog::get_double(nullptr, "t", "l", 1.25, 0, 5, 2, &ok), 1.25);
    EXPECT_FALSE(ok);
}

// Without caller texts the buttons keep Qt's OK and Cancel. The title comes from the title
// argument, the dark line-edit rule is in the sheet, and the context-help hint is removed.
TEST(input_dialog, text_buttons_keep_qts_texts_unless_given) {
    QStringList texts;
    QString title, sheet;
    Qt::WindowFlags flags;
    widget_test::answer_modal([&](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) texts << b->text();
        title = d->windowTitle();
        sheet = d->styleSheet();
        flags = d->windowFlags();
        d->setTextValue("typed");
        d->accept();
    });
    EXPECT_EQ(kv::input_dialog::get_text(nullptr, "Name", "l", QLineEdit::Normal, "start"), "typed");
    EXPECT_TRUE(texts.contains("OK") && texts.contains("Cancel")) << texts.join(",").toStdString();
    EXPECT_EQ(title, "Name");
    EXPECT_TRUE(sheet.contains("QLineEdit { border: 1px solid rgb(99,99,99);"));
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    texts.clear();
    widget_test::answer_modal([&](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) texts << b->text();
        qobject_cast<QInputDialog*>(w)->reject();
    });
    bool ok = true;
    // The caller's texts Take and Leave replace Qt's. A rejected text dialog returns a null
    // QString, which isNull tells apart from an empty one.
    const QString got = kv::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, "start", &ok,
                                                   Qt::WindowFlags(), Qt::ImhNone, "Take", "Leave");
    EXPECT_TRUE(got.isNull());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(texts.contains("Take") && texts.contains("Leave")) << texts.join(",").toStdString();
}

// new_flat_style is shared by every input dialog, so it is turned off again right after the call,
// before the checks. The multi-line dialog uses a plain text edit and returns the start text
// unchanged, newline included, when it is accepted as it is.
TEST(input_dialog, flat_style_and_multi_line_text) {
    kv::input_dialog::new_flat_style = true;
    QString sheet;
    bool plain_text_edit = false;
    widget_test::answer_modal([&](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        sheet = d->styleSheet();
        plain_text_edit = d->testOption(QInputDialog::UsePlainTextEditForTextInput);
        d->accept();
    });
    const QString got = kv::input_dialog::get_multi_line_text(nullptr, "t", "l", "one\ntwo");
    kv::input_dialog::new_flat_style = false;
    EXPECT_EQ(got, "one\ntwo");
    EXPECT_TRUE(plain_text_edit);
    EXPECT_TRUE(sheet.contains("QAbstractButton::pressed{border-style:none;border:none;}"));
}
