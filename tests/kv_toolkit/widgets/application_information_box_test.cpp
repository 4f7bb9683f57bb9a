// Ctrl+Shift+G: the box's text and where it opens from.
#include "kv/widgets/application_information_box.h"

#include "kv/git_version.h"

#include "widget_test_helpers.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

TEST(application_information_box, text_lines_and_extra_entries_sorted_at_the_end) {
    const QString plain = kv::application_information_box::text({});
    const QStringList lines = plain.split('\n');
    // Eight fixed lines come first: three about the platform, a blank, the name, the version, the
    // build stamp and another blank; the git versions come after one more blank line.
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("OS: "));
    EXPECT_TRUE(lines[1].startsWith("ABI: "));
    EXPECT_TRUE(lines[2].startsWith("Compiler: "));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Application: " + QCoreApplication::applicationName());
    EXPECT_EQ(lines[5], "Version: " + QCoreApplication::applicationVersion());
    // The build line is a month abbreviation, a day padded with a space to two characters, a
    // four-digit year and a 24-hour time.
    EXPECT_TRUE(
        QRegularExpression("^Build: [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$").match(lines[6]).hasMatch())
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], "");
    EXPECT_TRUE(plain.endsWith("\n\n" + QString::fromStdString(git_version::versions_formatted())));

    const QString extra = kv::application_information_box::text({{"zeta", "1"}, {"Alpha", "2"}, {"beta", "3"}});
    // Extra entries follow the plain text sorted by key, each as the key, a colon, two tabs, the
    // value and a newline.
    EXPECT_EQ(extra, plain + "\nAlpha:\t\t2\nbeta:\t\t3\nzeta:\t\t1\n");
}

TEST(application_information_box, shortcut_from_another_window_opens_on_the_main_window) {
    QWidget main_window;
    main_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));
    QShortcut* shortcut = kv::application_information_box::install(&main_window, {{"k", "v"}});
    EXPECT_EQ(shortcut->parent(), &main_window);
    // An application-wide shortcut fires while any window of the program is active, which the
    // keypress into log_window below relies on.
    EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);

    QWidget log_window;
    log_window.show();
    log_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&log_window));
    QWidget* parent = nullptr;
    QString title, text;
    // The callback records the box's parent, title and text, then closes it; parent also serves as
    // the flag the wait below checks.
    widget_test::answer_modal([&](QWidget* box) {
        parent = box->parentWidget();
        title = box->windowTitle();
        text = qobject_cast<QMessageBox*>(box)->text();
        box->close();
    });
    QTest::keyClick(&log_window, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(widget_test::wait_for([&] { return parent != nullptr; }));
    // The key went to log_window, yet the box is parented to the window the shortcut was installed
    // on.
    EXPECT_EQ(parent, &main_window);
    EXPECT_EQ(title, "Application Information");
    EXPECT_TRUE(text.endsWith("\nk:\t\tv\n"));
}
