// The toolkit's log window: commands, filter, tabs, the stream copies and
// saving.
#include "kv/widgets/application_log.h"

#include "own_process.h"
#include "plain_support.h"
#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// Each tab page is a text view; index 0 is the program's own tab, named after the application.
QTextEdit* view_of(kv::application_log& log, int index) {
    return qobject_cast<QTextEdit*>(log.tab_widget->widget(index));
}

// Return in the filter field runs its text as a command line; a text that names no command stays
// as the filter.
void type_command(kv::application_log& log, const QString& text) {
    log.filter_field->setText(text);
    QTest::keyClick(log.filter_field, Qt::Key_Return);
}

using terminal = test_support::standard_streams_sink;

// Answers every box that comes up with its first button and notes its title.
struct box_answerer {
    QStringList titles;
    QTimer poll;
    // Polling every 5 ms finds a box opened inside a nested event loop, where the click that
    // opened it is still waiting; clicking its first button ends that loop so the click returns.
    box_answerer() {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box that is modal but not yet shown is left for a later tick.
            if (!box || !box->isVisible()) return;
            titles << box->windowTitle();
            box->buttons().first()->click();
        });
        poll.start();
    }
};

}  // namespace

// A log installs itself into the standard streams once per process: the
// cases that install run in a process of their own.
TEST(application_log, help_lists_visible_commands_on_stdout_and_in_the_tab) {
    // Returns at once when ran_in_own_process() is true; the body installs into the process-wide
    // standard streams.
    if (test_process::ran_in_own_process()) return;
    // The sink takes over std::cout and std::cerr first, so the log installs over it and must hand
    // both back when destroyed.
    terminal term;
    {
        kv::application_log log;
        log.install();
        log.add_command(
            "Zeta", [](const QString&) {}, 0);
        // Going by the expected help text, 1 keeps a command out of the list while 0 lists it;
        // names are listed in lower case and sorted.
        log.add_command(
            "secret", [](const QString&) {}, 1);
        log.open_log_window();
        // Command names match regardless of case, and a command that ran clears the field.
        type_command(log, "HELP");
        EXPECT_EQ(term.sink.str(), "List of commands:\n    help\n    zeta\n");
        EXPECT_TRUE(log.filter_field->text().isEmpty());
        // The tab receives the stream copy later, hence the wait rather than a direct check.
        ASSERT_TRUE(widget_test::wait_for([&] { return view_of(log, 0)->toPlainText().contains("zeta"); }));
    }
    // The log gave the streams back.
    EXPECT_EQ(std::cout.rdbuf(), term.sink.rdbuf());
    EXPECT_EQ(std::cerr.rdbuf(), term.sink.rdbuf());
}

TEST(application_log, command_prefix_takes_the_rest_as_argument_and_the_longest_name_wins) {
    kv::application_log log;
    QString ran, argument;
    for (const char* name : {"set", "SetX", "se"})
        log.add_command(
            name, [&ran, &argument, name](const QString& a) { ran = name, argument = a; }, 0);
    // A name registered twice keeps its first handler.
    log.add_command(
        "set", [&ran](const QString&) { ran = "second set"; }, 0);
    struct row {
        const char* typed;
        const char* ran;
        const char* argument;
    };
    // The longest name that prefixes the typed text wins, ignoring case, and the rest is the
    // argument with its leading space kept: "setxy" runs SetX with "y", "sEa" runs se with "a",
    // and "SeT" runs set with an empty argument.
    const row rows[] = {
        {"SETX Abc", "SetX", " Abc"}, {"setxy", "SetX", "y"}, {"set 5", "set", " 5"},
        {"SeT", "set", ""},           {"sEa", "se", "a"},     {"nothing", "", ""},
    };
    for (const row& r : rows) {
        ran.clear();
        argument.clear();
        type_command(log, r.typed);
        EXPECT_EQ(ran, r.ran) << r.typed;
        EXPECT_EQ(argument, r.argument) << r.typed;
        // An unknown text stays as the filter.
        EXPECT_EQ(log.filter_field->text(), *r.ran ? "" : r.typed);
    }
}

TEST(application_log, filter_ignores_case_and_drops_empty_lines) {
    struct row {
        const char* text;
        const char* filter;
        const char* shown;
    };
    // Lines are kept when they contain the filter in any case, each ends with a newline, and empty
    // lines are dropped; an empty filter returns the text untouched, including empty lines and a
    // missing final newline.
    const row rows[] = {
        {"Alpha\n\nbeta\nALPHABET\n", "alpha", "Alpha\nALPHABET\n"},
        {"a\n\n\nb", "", "a\n\n\nb"},
        {"x\ny", "z", ""},
        {"one line", "LINE", "one line\n"},
    };
    for (const row& r : rows) EXPECT_EQ(kv::application_log::filtered(r.text, r.filter), r.shown) << r.text;

    kv::application_log log;
    log.open_log_window();
    // Data for the application's own name goes into tab 0; setting the filter text alone updates
    // the view, with no Return needed.
    log.add_data(QCoreApplication::applicationName(), "Error: one\n\nfine\nerror: two\n");
    log.filter_field->setText("ERROR");
    EXPECT_EQ(view_of(log, 0)->toPlainText(), "Error: one\nerror: two\n");
    // New text under a filter is filtered too.
    log.add_data(QCoreApplication::applicationName(), "more\nerror three\n");
    EXPECT_EQ(view_of(log, 0)->toPlainText(), "Error: one\nerror: two\nerror three\n");
    log.filter_field->clear();
    // Clearing the filter brings the dropped lines back, so the log keeps the full text apart from
    // what it shows.
    EXPECT_TRUE(view_of(log, 0)->toPlainText().contains("fine"));
}

TEST(application_log, new_source_adds_a_tab_and_shows_the_bar) {
    kv::application_log log;
    log.open_log_window();
    ASSERT_EQ(log.tab_widget->count(), 1);
    EXPECT_EQ(log.tab_widget->tabText(0), QCoreApplication::applicationName());
    // With a single source the tab bar stays hidden; a second source adds a tab and shows the bar.
    EXPECT_FALSE(log.tab_widget->tabBar()->isVisible());
    log.add_data("decoder", "hello");
    ASSERT_EQ(log.tab_widget->count(), 2);
    EXPECT_EQ(log.tab_widget->tabText(1), "decoder");
    EXPECT_TRUE(log.tab_widget->tabBar()->isVisible());
    EXPECT_EQ(view_of(log, 1)->toPlainText(), "hello");
    log.add_data("decoder", "again");
    // Data for a source that already has a tab goes there, so no third tab appears.
    EXPECT_EQ(log.tab_widget->count(), 2);
}

TEST(application_log, copies_wait_while_hidden_and_install_happens_once_per_process) {
    if (test_process::ran_in_own_process()) return;
    terminal term;
    kv::application_log first;
    first.install();
    // After install, std::cout writes into the log's copying buffer rather than straight into the
    // sink.
    std::streambuf* copy = std::cout.rdbuf();
    EXPECT_NE(copy, term.sink.rdbuf());
    kv::application_log second;
    second.install();
    first.install();
    // Neither a second log's install nor a repeated one changes what the first install set.
    EXPECT_EQ(std::cout.rdbuf(), copy);

    std::cout << "to the terminal and the log" << std::endl;
    std::cerr << "an error" << std::endl;
    // The terminal receives both streams at once, in the order they were written.
    EXPECT_EQ(term.sink.str(), "to the terminal and the log\nan error\n");
    QTest::qWait(250);
    // While the window is hidden, the copies are held back; after 250 ms the tab is still empty.
    EXPECT_EQ(view_of(first, 0)->toPlainText(), "");
    first.open_log_window();
    ASSERT_TRUE(widget_test::wait_for([&] { return view_of(first, 0)->toPlainText().contains("an error"); }));
    // Only the log that installed receives the stream copies.
    EXPECT_EQ(view_of(second, 0)->toPlainText(), "");
}

TEST(application_log, saves_every_tab_into_the_desktop_folder) {
    test_support::temp_dir home;
    QDir(home.path()).mkpath("Desktop");
    // HOME points at a temporary folder that holds Desktop, so save_log writes there.
    plain_support::scoped_env home_env("HOME", home.path().toUtf8().constData());
    kv::application_log log;
    log.add_data(QCoreApplication::applicationName(), "own text");
    log.add_data("zz", "other text");
    log.add_data("aa", "first other");
    const QString path = log.save_log();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(home.file("Desktop")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QCoreApplication::applicationName() + " Log "));
    const std::string text = test_support::read_file(path.toStdString());
    const std::string sep(80, '-');
    // The file starts with the application's header, then its own text after a rule and a blank
    // line; other tabs follow in name order (aa before zz, though zz was added first), each after
    // a blank line, an 80-dash rule and its own "Application:" line.
    EXPECT_EQ(text.rfind("Application: " + QCoreApplication::applicationName().toStdString() + " (", 0), 0u);
    const auto own = text.find(sep + "\n\nown text");
    const auto aa = text.find("\n\n" + sep + "\nApplication: aa\nfirst other");
    const auto zz = text.find("\n\n" + sep + "\nApplication: zz\nother text");
    EXPECT_NE(own, std::string::npos);
    EXPECT_LT(own, aa);
    EXPECT_LT(aa, zz);
    EXPECT_NE(zz, std::string::npos);
}

TEST(application_log, home_folder_without_desktop_and_unwritable_folder) {
    test_support::temp_dir home;
    plain_support::scoped_env home_env("HOME", home.path().toUtf8().constData());
    kv::application_log log;
    {
        box_answerer boxes;
        // Without a Desktop folder the log lands in the home folder itself, as the single *.log
        // file there shows.
        QTest::mouseClick(log.button_save, Qt::LeftButton);
        EXPECT_EQ(boxes.titles, QStringList{"Application logs saved"});
        EXPECT_EQ(QDir(home.path()).entryList({"*.log"}, QDir::Files).size(), 1);
    }
    // A home below a plain file: nothing can be written there.
    test_support::write_file(home.std_file("file"), "x");
    // A home below a regular file cannot be created, so saving fails, the failure box shows and
    // save_log returns an empty string.
    plain_support::scoped_env below_a_file("HOME", home.file("file/below").toUtf8().constData());
    box_answerer boxes;
    QTest::mouseClick(log.button_save, Qt::LeftButton);
    EXPECT_EQ(boxes.titles, QStringList{"Failed to save application logs"});
    EXPECT_EQ(log.save_log(), "");
}

TEST(application_log, network_report_lists_the_loopback_interface) {
    const QString report = kv::application_log::network_report();
    EXPECT_TRUE(
        report.contains(QRegularExpression("Interface: lo \\(lo\\) HW: [^\n]*\n\tIsUp\\|IsRunning\\|IsLoopBack")))
        << report.toStdString();
    EXPECT_TRUE(report.contains("\tAddress: 127.0.0.1/8\n"));
}
