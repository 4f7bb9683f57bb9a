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

bool ran_in_own_process() {
    if (std::getenv(child_variable)) return false;
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->test_to_run_count() <= 1) return false;
    const ::testing::TestInfo* info = unit->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();

    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        ADD_FAILURE() << "cannot find this program to run " << name << " alone";
        return true;
    }
    exe[length] = '\0';
    std::string filter = "--gtest_filter=" + name;
    std::string brief = "--gtest_brief=1";
    std::vector<char*> argv{exe, filter.data(), brief.data(), nullptr};
    std::string mark = std::string(child_variable) + "=" + name;
    std::vector<char*> envp;
    // A shard's choice would leave the child's one case out.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 && std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 &&
            std::strncmp(*e, "GTEST_SHARD_STATUS_FILE=", 24) != 0)
            envp.push_back(*e);
    envp.push_back(mark.data());
    envp.push_back(nullptr);

    // The child writes to the same streams: what this process still holds
    // goes first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << exe << " for " << name << ": " << std::strerror(rc);
        return true;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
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
