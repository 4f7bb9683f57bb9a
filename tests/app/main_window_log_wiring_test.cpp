// The log as the main window wires it: the streams are the log's from the
// window's construction to its destruction, Ctrl+Shift+L shows what was
// written, closing the window closes the view, and Ctrl+Shift+G from the log
// view opens the information box on the main window.
#include "app_resources.h"
#include "main_window.h"
#include "test_support.h"

#include "kv/icc_profile.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

bool settle_until(const std::function<bool()>& pred) {
    // Up to ten seconds: a busy machine runs the sanitizer build slowly.
    for (int i = 0; i < 500; ++i) {
        if (pred()) return true;
        QTest::qWait(20);  // processEvents alone would not wait for the 100 ms flush
    }
    return pred();
}

}  // namespace

TEST(main_window_log_wiring, streams_belong_to_the_log_while_the_window_lives) {
    huvola_init_resources();
    kv::init_toolkit_data();
    test_support::standard_streams_sink term;
    auto window = std::make_unique<MainWindow>();
    EXPECT_NE(std::cout.rdbuf(), term.sink.rdbuf());
    EXPECT_NE(std::cerr.rdbuf(), term.sink.rdbuf());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    std::cerr << "written while hidden\n";
    EXPECT_NE(term.sink.str().find("written while hidden\n"), std::string::npos);
    QTextEdit* view = window->output_log.view();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(settle_until([&] { return view->toPlainText().contains("written while hidden"); }));

    // The information box, asked for from the log view, belongs to the main window.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QWidget* parent = nullptr;
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        parent = box->parentWidget();
        title = box->windowTitle();
        box->close();
    });
    poll.start(5);
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(settle_until([&] { return parent != nullptr; }));
    poll.stop();
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(title, "Application Information");

    window->close();
    EXPECT_FALSE(view->isVisible());
    window.reset();
    EXPECT_EQ(std::cout.rdbuf(), term.sink.rdbuf());
    EXPECT_EQ(std::cerr.rdbuf(), term.sink.rdbuf());
    std::cout << "after the window\n";
    EXPECT_NE(term.sink.str().find("after the window\n"), std::string::npos);
}
