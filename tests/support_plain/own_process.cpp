/*
 * Runs the current GoogleTest case again in a child of this same program, filtered to that case,
 * when more than one case is selected and this process is not itself such a child. The child's
 * standard output and error go to an anonymous memory file, which is copied to this process's
 * output only when the child did not exit 0. Its exit status becomes the case's result here:
 * nothing added on a pass, a skip on 77, otherwise an added failure. True tells the caller that
 * the case ran elsewhere; false lets it go on in this process.
 */
#include "own_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_process {

namespace {
// Set in the child, so that it never starts another one.
constexpr const char* child_variable = "HUVOLA_TEST_OWN_PROCESS";
// What the test mains answer for a run with a skip and no failure.
constexpr int skipped_exit_code = 77;
}  // namespace

// Matching is by prefix, so "GTEST_SHARD_INDEX=2" is left out while "GTEST_FILTER=..." is kept.
bool is_shard_setting(const char* entry) {
    for (const char* name : {"GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX=", "GTEST_SHARD_STATUS_FILE="})
        if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
    return false;
}

bool ran_in_own_process() {
    // The marker set in the child's environment stops it from spawning a child of its own.
    if (std::getenv(child_variable)) return false;
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    // When this is the only selected case, nothing else runs in this process, so it goes on here.
    if (unit->test_to_run_count() <= 1) return false;
    const ::testing::TestInfo* info = unit->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();

    char exe[PATH_MAX];
    // readlink writes no terminator, hence the byte kept free and the terminator set below.
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        ADD_FAILURE() << "cannot find this program to run " << name << " alone";
        return true;
    }
    exe[length] = '\0';
    std::string filter = "--gtest_filter=" + name;
    // Only the filter is passed, so the child does not receive the other command-line flags of
    // this run.
    std::vector<char*> argv{exe, filter.data(), nullptr};
    std::string mark = std::string(child_variable) + "=" + name;
    std::vector<char*> envp;
    // A shard's choice would leave the child's one case out.
    for (char** e = environ; *e; ++e)
        if (!is_shard_setting(*e)) envp.push_back(*e);
    envp.push_back(mark.data());
    envp.push_back(nullptr);

    // What the child says is kept, and shown only when it did not pass.
    const int output = ::memfd_create("own-process-output", MFD_CLOEXEC);
    if (output < 0) {
        ADD_FAILURE() << "cannot keep the output of " << name << ": " << std::strerror(errno);
        return true;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, exe, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ::close(output);
        ADD_FAILURE() << "cannot start " << exe << " for " << name << ": " << std::strerror(rc);
        return true;
    }
    int status = 0;
    // An interrupted waitpid is retried, so status always comes from the child's end.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!passed) {
        // Both the C++ and C buffers are flushed first, so what this process already wrote appears
        // before the child's report.
        std::cout.flush();
        std::fflush(stdout);
        char chunk[4096];
        for (off_t at = 0;;) {
            // pread with its own offset reads from the start, since the child's writes moved the
            // shared file offset to the end.
            const ssize_t n = ::pread(output, chunk, sizeof chunk, at);
            if (n <= 0) break;
            std::fwrite(chunk, 1, std::size_t(n), stdout);
            at += n;
        }
        std::fflush(stdout);
    }
    ::close(output);
    if (passed) return true;
    // 77 is what run_all_tests answers for a run with a skip and no failure, so it is reported
    // here as a skip.
    if (WIFEXITED(status) && WEXITSTATUS(status) == skipped_exit_code) {
        GTEST_MESSAGE_("skipped in its own process", ::testing::TestPartResult::kSkip);
        return true;
    }
    if (WIFEXITED(status))
        ADD_FAILURE() << name << " failed in its own process (exit code " << WEXITSTATUS(status)
                      << "; its report is above)";
    else
        ADD_FAILURE() << name << " ended in its own process by signal " << WTERMSIG(status);
    return true;
}

}  // namespace test_process
