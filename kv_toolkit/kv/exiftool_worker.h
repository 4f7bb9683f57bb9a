#pragma once
// The one long-running ExifTool process and the worker object that owns it.
// The worker lives in its own thread ("Exiftol IO Worker"); other threads
// reach it only through blocking queued invocations. ExifTool runs in its
// stay-open mode: each command is a block of argument lines closed by a
// numbered -execute line, and its answer is everything ExifTool prints up to
// the matching {ready<n>} line.

#include "kv/child_process.h"
#include "kv/exiftool_response.h"

#include <QByteArray>
#include <QFlags>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace kv {

class exiftool_worker : public QObject {
    Q_OBJECT

public:
    exiftool_worker();
    ~exiftool_worker() override;

    bool write(const QString& text);
    QByteArray gen_execute(int number) const;
    QByteArray gen_marker(int number) const;

public slots:
    // True when the process is running within 2000 ms.
    bool start();
    // Closes the process (asks, then terminates, then kills); true when it is
    // not running afterwards. Commands still queued fail at once.
    bool shutdown();
    // Queues a command. When ExifTool is not running the response fails at
    // once instead of waiting for its deadline.
    void add_task(kv::exif_response_ptr response, QByteArray data);
    // These two only store a flag; any thread may call them directly.
    void verbose(bool value = true);
    void do_ping(bool value = true);

private slots:
    bool send_restart();
    void read_output();
    void execute_task();
    void process_finished(int exit_code, QProcess::ExitStatus status);

private:
    struct task {
        exif_response_ptr response;
        QByteArray data;
    };

    // Fails every queued command and refuses later ones. The first reason
    // reaches the log (led by the reporter's signature); later ones do not,
    // nor any while the worker is closing the process on purpose.
    void fail(const char* reporter, const QString& reason);
    // Position of the marker at the start of a line of the output, or -1.
    int find_marker() const;

    child_process* process_;
    // ExifTool's configuration (see exiftool_config_text) in a memory file
    // that ExifTool reads through its descriptor; -1 when none could be
    // made, and ExifTool then runs with its own defaults.
    int config_fd_ = -1;
    QIODevice::OpenMode restart_open_mode_{QIODevice::ReadWrite | QIODevice::Text | QIODevice::Unbuffered};
    QList<task> queue_;
    bool busy_ = false;
    QByteArray marker_;
    QByteArray output_;
    // Set once ExifTool failed to start or stopped outside shutdown().
    bool failed_ = false;
    bool failure_reported_ = false;
    bool closing_ = false;
    std::atomic<bool> verbose_{false};
    // Set by do_ping; nothing reads it.
    std::atomic<bool> ping_{false};
};

// Sets up the worker thread and the worker, and starts ExifTool; later calls
// return at once until kv::exiftool::shutdown.
void exiftool_worker_init();

// The worker and its thread while they exist; null before
// exiftool_worker_init and after kv::exiftool::shutdown.
exiftool_worker* exiftool_worker_instance();
QThread* exiftool_worker_thread();
// Hands the worker and its thread to the caller, who shuts them down; both
// process-wide references become null.
void exiftool_worker_detach(exiftool_worker*& worker, QThread*& thread);

// The configuration every worker gives its ExifTool (Perl, as ExifTool reads
// it): tag definitions that differ from ExifTool's own.
const char* exiftool_config_text();

// The ExifTool script that a new worker runs under perl: the copy bundled
// beside the program ("../Resources/exiftool/exiftool" from its folder), else
// the one the build found, else "exiftool" on the PATH.
QString exiftool_script_path();
// Tests run a stand-in script; an empty path restores the lookup above.
void set_exiftool_script_for_testing(const QString& path);

}  // namespace kv

Q_DECLARE_METATYPE(kv::exif_response_ptr)
