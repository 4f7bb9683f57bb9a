// A program may be started with its standard descriptors closed (by a
// service manager, or a launcher that closes what it does not pass on).
// ExifTool reads the program's configuration through a descriptor it
// inherits, and its own standard descriptors are pipes to the program, so
// that descriptor must not be one of them. This case runs a save in such a
// program: this test program again, with descriptors 0 to 2 closed.
#include "own_process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Writes camera tags, then saves a TIFF, whose tags ExifTool writes with the
// program's configuration (libtiff reads the image size only as LONG): both
// fail when the configuration is not what ExifTool reads.
constexpr char tag_writing_case[] = "ImageUnifiedFiles.ASavedTiffReadsInLibtiffWithoutAWarning";

TEST(ExiftoolClosedDescriptors, AProgramStartedWithoutStandardDescriptorsWritesTags) {
    // The child's own test home goes here, and its report, which it cannot
    // print: it has no standard output.
    const test_support::temp_dir dir;
    const std::string report = dir.std_file("report.xml");
    std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::string filter = std::string("--gtest_filter=") + tag_writing_case;
    std::string output = "--gtest_output=xml:" + report;
    std::vector<char*> argv{program.data(), filter.data(), output.data(), nullptr};
    std::string temporary = "TMPDIR=" + dir.std_path();
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        if (!test_process::is_shard_setting(*entry) && std::string(*entry).rfind("TMPDIR=", 0) != 0)
            envp.push_back(*entry);
    envp.push_back(temporary.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(started, 0) << "cannot start " << program;

    // A stuck ExifTool answers after its deadline of a minute; a busy
    // machine with a sanitizer build takes a while for the rest.
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    QFile file(QString::fromStdString(report));
    const QByteArray said = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no report)");
    ASSERT_TRUE(ended) << "the child still ran after 5 minutes; its report:\n" << said.toStdString();
    // The one case ran, whole, and passed: a filter that matches nothing
    // passes too.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        said.contains("<testsuites tests=\"1\" failures=\"0\" disabled=\"0\" errors=\"0\"") &&
                        said.contains("status=\"run\" result=\"completed\"");
    EXPECT_TRUE(passed) << "status " << status << "; the child's report:\n" << said.toStdString();
}

}  // namespace
