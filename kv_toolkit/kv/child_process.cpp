#include "kv/child_process.h"

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv {

child_process::child_process(QObject* parent) : QProcess(parent), parent_pid_(::getpid()) {}

// Runs in the forked child before exec: only async-signal-safe calls here.
void child_process::setupChildProcess() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl; then nobody would
    // ever send the signal.
    if (::getppid() != parent_pid_) ::_exit(127);
    if (passed_fd_ >= 0 && ::fcntl(passed_fd_, F_SETFD, 0) != 0) ::_exit(127);
}

}  // namespace kv
