// No ExifTool process outlives the program that started it, however that
// program ends, and none of its files stays in the temporary folder. Each case
// runs this test program again as a child that starts the real ExifTool under
// a name of its own, then ends the child one way and looks in /proc for an
// ExifTool that still carries the name.
#include "exiftool_fixture.h"
#include "test_support.h"

#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const char mode_variable[] = "HUVOLA_ORPHAN_TEST_MODE";

// The pids of live processes whose command line holds `marker`.
std::vector<int> processes_with(const QByteArray& marker) {
    std::vector<int> found;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        QByteArray text = cmdline.readAll();
        text.replace('\0', ' ');
        // A zombie has an empty command line; it is gone but for its parent's wait.
        if (text.contains(marker)) found.push_back(pid);
    }
    return found;
}

bool gone_within(const QByteArray& marker, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (processes_with(marker).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return processes_with(marker).empty();
}

// The child's side: start ExifTool, wait for its first answer, say so, and
// when the parent says go, leave the way it asked for.
// Disabled, so that it runs only when a case below asks for it.
TEST(ExiftoolOrphanChild, DISABLED_StartsExiftoolAndEnds) {
    const char* mode = std::getenv(mode_variable);
    ASSERT_NE(mode, nullptr);
    QCoreApplication::setApplicationName(QString::fromUtf8(std::getenv("HUVOLA_ORPHAN_TEST_NAME")));
    kv::exiftool_worker_init();
    const kv::exif_response_ptr version = kv::exiftool::start_task("-ver\n");
    ASSERT_TRUE(version->await(60000));
    std::printf("READY\n");
    std::fflush(stdout);
    // The parent looks for our ExifTool first, then lets us go.
    (void)std::getchar();
    const std::string how = mode;
    if (how == "abort") std::abort();
    if (how == "return") std::_Exit(0);  // like leaving main without the shutdown
    // "kill" and "term": the parent sends the signal
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

struct exit_case {
    const char* mode;
    int signal;  // what the parent sends the child; 0: it ends on its own
};

// Test names must not carry the addresses of the texts (they change between
// the listing of the tests and their run).
void PrintTo(const exit_case& c, std::ostream* out) {
    *out << c.mode;
}

class ExiftoolOrphan : public ::testing::TestWithParam<exit_case> {};

TEST_P(ExiftoolOrphan, NoExiftoolIsLeftWhenTheProgramEnds) {
    const exit_case c = GetParam();
    const QByteArray name =
        QByteArray("HuvolaOrphanTest") + c.mode + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray marker = "processOwner=" + name;

    // The child cannot remove its test home when it aborts or is killed: it
    // goes into a folder that this test removes. Made before the child, so
    // it goes after it.
    const test_support::temp_dir child_temporary;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(mode_variable, c.mode);
    env.insert("TMPDIR", child_temporary.path());
    env.insert("HUVOLA_ORPHAN_TEST_NAME", QString::fromUtf8(name));
    // A shard's choice of this run would leave the child's one case out.
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) env.remove(shard);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ExiftoolOrphanChild.DISABLED_StartsExiftoolAndEnds"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!said.contains("READY") && std::chrono::steady_clock::now() < end && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("READY")) << said.toStdString();
    ASSERT_FALSE(processes_with(marker).empty()) << "the child's ExifTool should be running now";

    if (c.signal)
        ::kill(static_cast<pid_t>(child.processId()), c.signal);
    else
        child.write("go\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(gone_within(marker, std::chrono::seconds(10))) << "ExifTool outlived its program (" << c.mode << ")";
    for (const int pid : processes_with(marker)) ::kill(pid, SIGKILL);  // no litter from a failed run
    // Only the test home that the child's test main made is left (a child
    // that does not return from main cannot remove it).
    QStringList left = QDir(child_temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left = left.filter(QRegularExpression("^(?!huvola-home-)"));
    EXPECT_TRUE(left.isEmpty()) << c.mode << " left " << left.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ExiftoolOrphan,
                         ::testing::Values(exit_case{"abort", 0}, exit_case{"return", 0}, exit_case{"kill", SIGKILL},
                                           exit_case{"term", SIGTERM}),
                         [](const ::testing::TestParamInfo<exit_case>& info) { return std::string(info.param.mode); });

// The orderly way still closes ExifTool by its own close command, before any
// signal is needed.
TEST(ExiftoolShutdown, TheRealExiftoolEndsOnTheCloseCommand) {
    const QByteArray name = "HuvolaShutdownTest" + QByteArray::number(QCoreApplication::applicationPid());
    const QString old_name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QString::fromUtf8(name));
    exiftool_test::log_capture log;
    kv::exiftool_worker_init();
    const kv::exif_response_ptr version = kv::exiftool::start_task("-ver\n");
    ASSERT_TRUE(version->await(60000));
    kv::exiftool::shutdown();
    QCoreApplication::setApplicationName(old_name);
    EXPECT_EQ(log.count("Process finished on iteration 0"), 1);
    EXPECT_TRUE(processes_with("processOwner=" + name).empty());
}

}  // namespace
