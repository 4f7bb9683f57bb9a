/*
 * Starts a private Xvfb as a child process and learns its display through a pipe: the constructor
 * spawns it with -displayfd naming the pipe's write end, reads the number up to a newline and sets
 * name_ to ":<number>", and the destructor sends SIGTERM and reaps the child. When the pipe, the
 * spawn or the read fails, name_ stays empty. pid_ keeps the child's id whenever the spawn
 * succeeded, so a server that never reported a number is still stopped.
 */
#include "xvfb_server.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

xvfb::xvfb(const char* screen, const char* dpi) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Only the write end, whose number goes into -displayfd, has to reach Xvfb.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string displayfd = std::to_string(fds[1]);
    // Without a dpi the "-dpi" slot is nullptr and ends argv there, so dpi itself is never read.
    const char* argv[] = {"Xvfb", "-displayfd", displayfd.c_str(),      "-nolisten", "tcp",  "-noreset", "-screen",
                          "0",    screen,       dpi ? "-dpi" : nullptr, dpi,         nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Dropping the parent's copy of the write end lets read see end of file once Xvfb exits,
    // instead of waiting out the poll timeout.
    close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    // The server writes its display number once it listens; a server that
    // cannot start closes the pipe by exiting.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
}

xvfb::~xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // An interrupted waitpid is retried, so the child is reaped before the destructor returns.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace test_support
