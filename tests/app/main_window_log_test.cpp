// The main window's log: what is written reaches the terminal at once and the
// view when it is shown; the waiting text is bounded; many threads write
// whole lines; the streams get their buffers back.
#include "main_window_log.h"

#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Polls done with event rounds of up to 10 ms and a 2 ms sleep between them, so that the log's
// timers fall due while it waits; after ten seconds it gives up and returns false, which each
// caller turns into a failed assertion.
bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;  // generous: a busy machine runs the sanitizer build
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

using terminal = test_support::standard_streams_sink;

// A stand-in for the main window: the log as the window's constructor sets
// it up.
struct main_window_log_test : ::testing::Test {
    // Declared first, so the sink is in place before SetUp lets the log redirect the streams, and
    // it outlives the log, because members are destroyed in reverse order of declaration.
    terminal term;
    // Stands in for the main window: the log's setup is done on it, and its shortcut only reaches
    // the log while this widget is the active window.
    QWidget window;
    // Held by pointer so that a test can destroy the log part-way through and then check which
    // buffers the streams are left with.
    std::unique_ptr<main_window_log> log{new main_window_log};
    void SetUp() override {
        log->redirect();
        log->setup_window(&window);
        window.show();
        window.activateWindow();
        // A window that never becomes active would let every Ctrl+Shift+L miss, so the fixture
        // stops here rather than fail later in a less clear way.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void press_ctrl_shift_l() { QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier); }
    // Paragraphs are joined by newlines and carry no trailing newline, which is why the expected
    // view texts lack the final "\n" that was written.
    QString view_text() const { return log->view()->toPlainText(); }
};

// Splits the text at newlines and drops empty lines, so a trailing newline or a blank paragraph
// adds no entry; the callers count lines by their text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

TEST_F(main_window_log_test, hidden_output_reaches_terminal_at_once_and_view_after_ctrl_shift_l) {
    std::cout << "from cout\n";
    std::cerr << "from cerr" << std::endl;
    // Both lines reach the terminal in the order they were written, the "\n" of cout as much as
    // the endl of cerr.
    EXPECT_EQ(term.sink.str(), "from cout\nfrom cerr\n");
    EXPECT_EQ(log->pending(), "from cout\nfrom cerr\n");
    EXPECT_FALSE(log->view()->isVisible());
    // A quarter second of timers hands nothing to a hidden view: the text stays pending until the
    // view is shown.
    QTest::qWait(250);
    EXPECT_EQ(log->pending(), "from cout\nfrom cerr\n");

    press_ctrl_shift_l();
    ASSERT_TRUE(log->view()->isVisible());
    ASSERT_TRUE(wait_for([&] { return view_text() == "from cout\nfrom cerr"; })) << view_text().toStdString();
    // Once the view has taken the text, nothing is left pending.
    EXPECT_EQ(log->pending(), "");
    EXPECT_EQ(log->view()->windowTitle(), "Application Log");
    EXPECT_EQ(log->view()->size(), QSize(800, 300));
}

TEST_F(main_window_log_test, second_ctrl_shift_l_opens_no_second_window) {
    press_ctrl_shift_l();
    ASSERT_TRUE(log->view()->isVisible());
    // The main window is made active again so that the second press goes to its shortcut and not
    // to the log view.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    press_ctrl_shift_l();
    int logs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Application Log") ++logs;
    EXPECT_EQ(logs, 1);
    // The second press brings the one existing view forward; it is either already active or
    // becomes active soon.
    EXPECT_TRUE(log->view()->isActiveWindow() || QTest::qWaitForWindowActive(log->view()));
}

TEST_F(main_window_log_test, focused_view_holds_text_back_until_focus_leaves) {
    press_ctrl_shift_l();
    ASSERT_TRUE(log->view()->isVisible());
    log->view()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(log->view()));
    // Opening the window alone does not count as working in it.
    std::cout << "on opening\n";
    ASSERT_TRUE(wait_for([&] { return view_text() == "on opening"; }));
    // A click inside the text area gives it focus, which counts as working in it, unlike merely
    // opening the window.
    QTest::mouseClick(log->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(log->view()->hasFocus());
    std::cout << "while reading\n";
    // Even a flush by hand leaves the text pending while the view has focus.
    log->flush();
    QTest::qWait(250);
    EXPECT_EQ(view_text(), "on opening");
    EXPECT_EQ(log->pending(), "while reading\n");

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_FALSE(log->view()->hasFocus());
    // As soon as focus leaves, the held line follows the earlier one as a new paragraph.
    ASSERT_TRUE(wait_for([&] { return view_text() == "on opening\nwhile reading"; }));
}

TEST_F(main_window_log_test, closing_and_destroying_give_the_streams_back) {
    press_ctrl_shift_l();
    ASSERT_TRUE(log->view()->isVisible());
    log->close_view();
    EXPECT_FALSE(log->view()->isVisible());
    std::cout << "kept\n";
    log.reset();
    EXPECT_EQ(std::cout.rdbuf(), term.sink.rdbuf());
    EXPECT_EQ(std::cerr.rdbuf(), term.sink.rdbuf());
    std::cout << "after\n";
    // Hiding the view does not hold back the terminal: "kept" arrived there, and once the log is
    // gone the streams write straight to the sink.
    EXPECT_EQ(term.sink.str(), "kept\nafter\n");
}

TEST_F(main_window_log_test, eight_threads_lose_and_split_no_line_while_the_view_takes_text) {
    press_ctrl_shift_l();
    ASSERT_TRUE(log->view()->isVisible());
    // 8 × 1500 = 12000 distinct lines, with even and odd numbers alternating between cerr and
    // cout.
    const int threads = 8, per_thread = 1500;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < per_thread; ++i) {
                std::ostream& s = (i % 2) ? std::cout : std::cerr;
                // Each line is built first and inserted as one string, so a split line can only
                // come from the log itself.
                s << "thread " + std::to_string(t) + " line " + std::to_string(i) + " end\n";
            }
        }));
        workers.back()->start();
    }
    // The hand-over runs on its timer and by hand while the threads write.
    auto running = [&] {
        for (auto& w : workers)
            if (!w->isFinished()) return true;
        return false;
    };
    // Flushing by hand while threads still write makes the hand-over race the writers rather than
    // run after them.
    while (running()) {
        log->flush();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // After every thread has finished, one last flush must leave nothing pending.
    log->flush();
    ASSERT_EQ(log->pending(), "");

    for (const std::string& where : {term.sink.str(), view_text().toStdString()}) {
        std::map<std::string, int> seen;
        for (const std::string& line : lines_of(where)) ++seen[line];
        // 12000 distinct lines, each seen exactly once (checked below), means that none was lost,
        // doubled or cut into pieces.
        ASSERT_EQ(seen.size(), std::size_t(threads * per_thread));
        for (int t = 0; t < threads; ++t)
            for (int i = 0; i < per_thread; i += 97)
                EXPECT_EQ(seen["thread " + std::to_string(t) + " line " + std::to_string(i) + " end"], 1);
        for (const auto& s : seen) EXPECT_EQ(s.second, 1) << s.first;
    }
}

TEST_F(main_window_log_test, three_mib_while_hidden_keep_the_newest_mib_of_whole_lines) {
    // 3 << 20 = 3145728 bytes, three times the amount written by the loop below.
    const std::size_t total = 3u << 20;
    std::size_t written = 0;
    int last = -1;
    while (written < total) {
        char line[128];
        const int n = std::snprintf(
            line, sizeof line,
            "line %07d with some padding text ..............................................................\n",
            ++last);
        std::cout << line;
        written += std::size_t(n);
    }
    // The terminal has everything.
    EXPECT_EQ(term.sink.str().size(), written);

    const std::string pending = log->pending();
    const std::string notice = main_window_log::dropped_notice;
    // rfind with position 0 tests whether the pending text starts with the drop notice.
    ASSERT_EQ(pending.rfind(notice, 0), 0u);
    const std::string kept = pending.substr(notice.size());
    EXPECT_LE(kept.size(), main_window_log::pending_limit);
    // Whole lines are kept, so no more than one line, under 128 bytes, is lost below the limit.
    EXPECT_GT(kept.size(), main_window_log::pending_limit - 128);
    const std::vector<std::string> lines = lines_of(kept);
    ASSERT_FALSE(lines.empty());
    char expected_last[128];
    std::snprintf(expected_last, sizeof expected_last,
                  "line %07d with some padding text ..............................................................",
                  last);
    EXPECT_EQ(lines.back(), expected_last);
    // Whole, consecutive lines from the first kept one on.
    const int first = std::stoi(lines.front().substr(5, 7));
    EXPECT_EQ(int(lines.size()), last - first + 1);
    // A first line as long as the last one is whole and not the tail of a line that was cut.
    EXPECT_EQ(lines.front().size(), lines.back().size());

    press_ctrl_shift_l();
    ASSERT_TRUE(wait_for([&] { return log->pending().empty(); }));
    // The notice becomes the view's first paragraph; adding back its newline gives the notice
    // exactly, so it is a single line that ends in "\n".
    EXPECT_EQ(log->view()->document()->firstBlock().text().toStdString() + "\n", notice);
}

TEST_F(main_window_log_test, view_keeps_the_newest_paragraphs) {
    press_ctrl_shift_l();
    // 5000 more paragraphs than the view keeps.
    const int count = main_window_log::paragraph_limit + 5000;
    for (int i = 0; i < count; ++i) std::cout << "p" + std::to_string(i) + "\n";
    log->flush();
    QTextDocument* doc = log->view()->document();
    EXPECT_EQ(doc->blockCount(), main_window_log::paragraph_limit);
    // The newest paragraph is the one kept at the end, so the oldest are the ones dropped.
    EXPECT_EQ(doc->lastBlock().text(), "p" + QString::number(count - 1));
}
