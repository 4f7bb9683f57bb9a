#pragma once
// A QProcess whose child cannot outlive the program. A stay-open child such
// as ExifTool waits on its standard input forever once nobody writes to it,
// so a crash, a kill or a return from main without the orderly shutdown
// would leave it behind, polling at a steady cost until the next reboot.
//
// The child asks the kernel for SIGTERM when its parent dies
// (PR_SET_PDEATHSIG) between fork and exec, and ends at once if the parent
// is already gone by then. The signal follows the thread that started the
// child: start it on a thread that lives as long as the child should (the
// ExifTool worker's thread does).

#include <QProcess>

#include <sys/types.h>

namespace kv {

class child_process : public QProcess {
    Q_OBJECT

public:
    explicit child_process(QObject* parent = nullptr);
    // The child keeps this descriptor of the program's, under the same
    // number, across its exec (-1: none). The program's own copy stays
    // close-on-exec, so no other child it starts inherits it.
    void pass_descriptor(int fd) { passed_fd_ = fd; }

protected:
    void setupChildProcess() override;

private:
    pid_t parent_pid_;
    int passed_fd_ = -1;
};

}  // namespace kv
