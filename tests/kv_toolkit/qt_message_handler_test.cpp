// The toolkit's Qt message handler: level prefixes and streams, the dropped
// libpng line, the hook, the source location and the fatal box.
#include "kv/qt_message_handler.h"

#include "plain_support.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <string>
#include <unistd.h>

namespace {

struct output {
    std::string out, err;
};

output capture_both(const std::function<void()>& fn) {
    output o;
    o.out = test_support::capture_stdout([&] { o.err = test_support::capture_stderr(fn); });
    return o;
}

// Qt's own message pattern: an empty pattern is not "no pattern" but one
// that prints nothing of the message.
const QString qt_default_message_pattern = QStringLiteral("%{if-category}%{category}: %{endif}%{message}");

// Installs the handler for one test and puts Qt's own back afterwards.
struct qt_message_handler : ::testing::Test {
    QStringList hooked;
    void SetUp() override {
        kv::log_message_hook = [this](const QString& s) { hooked << s; };
        kv::install_qt_message_handler(true, false);
    }
    void TearDown() override {
        kv::install_qt_message_handler(false, false);
        kv::log_message_hook = nullptr;
        qSetMessagePattern(qt_default_message_pattern);
    }
};

void emit_message(QtMsgType type, const char* text) {
    switch (type) {
        case QtDebugMsg:
            qDebug("%s", text);
            break;
        case QtInfoMsg:
            qInfo("%s", text);
            break;
        case QtWarningMsg:
            qWarning("%s", text);
            break;
        case QtCriticalMsg:
            qCritical("%s", text);
            break;
        default:
            break;
    }
}

}  // namespace

TEST_F(qt_message_handler, prefix_and_stream_per_level) {
    struct row {
        QtMsgType type;
        const char* prefix;
        bool to_stderr;
    };
    const row rows[] = {
        {QtDebugMsg, "Debug: ", false},
        {QtInfoMsg, "Info: ", false},
        {QtWarningMsg, "Warning: ", false},
        {QtCriticalMsg, "Critical: ", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.prefix);
        const output o = capture_both([&] { emit_message(r.type, "a message"); });
        const std::string line = std::string(r.prefix) + "a message\n";
        EXPECT_EQ(r.to_stderr ? o.err : o.out, line);
        EXPECT_EQ(r.to_stderr ? o.out : o.err, "");
    }
}

TEST_F(qt_message_handler, libpng_srgb_line_is_dropped_for_every_level) {
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
        const output o =
            capture_both([&] { emit_message(type, "libpng warning: iCCP: known incorrect sRGB profile"); });
        EXPECT_EQ(o.out + o.err, "") << type;
    }
    EXPECT_TRUE(hooked.isEmpty());
    // Only the exact line: another libpng warning passes.
    const output o = capture_both([] { qWarning("libpng warning: iCCP: known incorrect sRGB profile!"); });
    EXPECT_EQ(o.out, "Warning: libpng warning: iCCP: known incorrect sRGB profile!\n");
}

TEST_F(qt_message_handler, hook_gets_plain_text_and_stream_the_formatted_line) {
    qSetMessagePattern("[%{type}] %{message}");
    const output o = capture_both([] { qWarning("x"); });
    EXPECT_EQ(o.out, "Warning: [warning] x\n");
    ASSERT_EQ(hooked.size(), 1);
    EXPECT_EQ(hooked[0], "Warning: x\n");
}

TEST_F(qt_message_handler, location_only_when_file_and_function_are_known) {
    kv::install_qt_message_handler(true, true);
    struct row {
        const char* file;
        const char* function;
        const char* expected;
    };
    const row rows[] = {
        {"f.cpp", "void g()", "Warning: m (f.cpp:12, void g())\n"},
        {nullptr, "void g()", "Warning: m\n"},
        {"f.cpp", nullptr, "Warning: m\n"},
        {nullptr, nullptr, "Warning: m\n"},
    };
    for (const row& r : rows) {
        const QMessageLogContext context(r.file, 12, r.function, nullptr);
        const output o = capture_both([&] { qt_message_output(QtWarningMsg, context, "m"); });
        EXPECT_EQ(o.out, r.expected);
    }
    // The flag of the last installation holds: without it, no location.
    kv::install_qt_message_handler(true, false);
    const QMessageLogContext context("f.cpp", 12, "void g()", nullptr);
    EXPECT_EQ(capture_both([&] { qt_message_output(QtWarningMsg, context, "m"); }).out, "Warning: m\n");
}

TEST_F(qt_message_handler, uninstalling_gives_qt_its_own_handling_back) {
    kv::install_qt_message_handler(false, true);
    const output o = capture_both([] { qWarning("after"); });
    // Qt's own handler writes to the file descriptor, not to the C++ streams.
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_TRUE(hooked.isEmpty());
    // Installed again, the stored context flag of that call is used.
    kv::install_qt_message_handler(true, true);
    const QMessageLogContext context("f.cpp", 3, "h", nullptr);
    EXPECT_EQ(capture_both([&] { qt_message_output(QtWarningMsg, context, "m"); }).out, "Warning: m (f.cpp:3, h)\n");
}

TEST_F(qt_message_handler, hook_runs_from_several_threads_and_lines_stay_whole) {
    kv::log_message_hook = nullptr;
    const output o = capture_both([] {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < 200; ++i) qInfo("thread %d line %d", t, i);
            }));
            threads.back()->start();
        }
        for (auto& th : threads) th->wait();
    });
    std::set<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = o.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(o.out.substr(start, end - start));
    EXPECT_EQ(lines.size(), 800u);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(lines.count("Info: thread " + std::to_string(t) + " line " + std::to_string(i)));
}

// A fatal message: the box only on the GUI thread. The box is replaced by an
// exit with a known code, so the two outcomes differ by how the child ends.
TEST(qt_message_handler_fatal, box_on_gui_thread_only) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The children run this program again and end without removing their
    // temporary files (the test home): they go into a folder of this test.
    const test_support::temp_dir child_temporary;
    const plain_support::scoped_env child_tmpdir("TMPDIR", child_temporary.std_path().c_str());
    auto arm = [] {
        kv::install_qt_message_handler(true, false);
        kv::fatal_message_box = [](const QString& title, const QString& text) {
            if (title == "Fatal error" && text.contains("must be terminated:\nboom")) _exit(42);
            _exit(43);
        };
    };
    EXPECT_EXIT(
        {
            arm();
            qFatal("boom");
        },
        ::testing::ExitedWithCode(42), "Fatal: boom");
    EXPECT_EXIT(
        {
            arm();
            std::unique_ptr<QThread> worker(QThread::create([] { qFatal("boom"); }));
            worker->start();
            worker->wait();
        },
        ::testing::KilledBySignal(SIGABRT), "Fatal: boom");
}
