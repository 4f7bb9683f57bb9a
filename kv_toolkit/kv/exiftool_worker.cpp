/*
 * Runs one long-lived ExifTool process in stay-open mode on a dedicated QThread and pairs its
 * output with queued commands. Callers reach the worker through queued invocations of start,
 * add_task and shutdown. add_task queues a response, execute_task writes one command at a time
 * with a numbered "-execute", and read_output gathers standard output up to the matching
 * "{readyN}" marker. It hands the text before the marker to the front response and sends the next
 * command. Any start, write or process failure sets failed_ and fails every queued response. Later
 * tasks then fail at once until send_restart succeeds or a new worker is made. The globals
 * worker_thread and worker_instance are set by exiftool_worker_init and cleared by
 * exiftool_worker_detach.
 */
#include "kv/exiftool_worker.h"

#include "kv/exiftool.h"
#include "kv/image_decode_memory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageLogger>
#include <QMetaObject>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <mutex>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace kv {

namespace {

std::atomic<QThread*> worker_thread{nullptr};
std::atomic<exiftool_worker*> worker_instance{nullptr};

// Guards script_override; an empty override means the normal search applies.
std::mutex script_override_lock;
QString script_override;

// Argument lines that make ExifTool leave stay-open mode and exit.
const char close_command[] = "-stay_open\n0\n";

// Registered during static initialisation so exif_response_ptr can be passed through Q_ARG in the
// queued add_task call.
const int metatype_registered = qRegisterMetaType<kv::exif_response_ptr>("kv::exif_response_ptr");

}  // namespace

// ExifTool writes the EXIF image size (PixelXDimension and PixelYDimension,
// its ExifImageWidth and ExifImageHeight) as SHORT. The EXIF standard allows
// SHORT or LONG; libtiff, and every reader built on it, takes only LONG in a
// TIFF's EXIF directory and warns about every file the program saved. LONG
// suits both. Being the configuration, it also keeps a user's own
// ~/.ExifTool_config from changing what the program writes.
const char* exiftool_config_text() {
    // int32u is ExifTool's type name for an unsigned 32-bit (LONG) value.
    return R"(%Image::ExifTool::UserDefined = (
    'Image::ExifTool::Exif::Main' => {
        0xa002 => { Name => 'ExifImageWidth', Writable => 'int32u', Mandatory => 1 },
        0xa003 => { Name => 'ExifImageHeight', Writable => 'int32u', Mandatory => 1 },
    },
);
1;
)";
}

namespace {

// The configuration as a memory file, sealed against change, that no folder
// holds: ExifTool opens it through the descriptor its process inherits
// (/proc/self/fd/<n>), so however the program ends -- a signal, a kill, a
// return from main without the orderly shutdown -- no file is left behind.
// -1 when it could not be made.
int write_exiftool_config() {
    const char* text = exiftool_config_text();
    // The descriptor is kept in config_fd_ and closed by the worker's destructor after the process
    // has stopped.
    const int fd = image_decode::sealed_memory_file("huvola-exiftool-config",
                                                    reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    if (fd < 0) QMessageLogger().warning("Could not write ExifTool's configuration: %s.", std::strerror(errno));
    return fd;
}

}  // namespace

// Search order: the test override, the script beside the application under ../Resources, the
// build-time configured path, then "exiftool" on PATH, and finally the bundled path again.
QString exiftool_script_path() {
    {
        std::lock_guard<std::mutex> guard(script_override_lock);
        if (!script_override.isEmpty()) return script_override;
    }
    const QString bundled = QCoreApplication::applicationDirPath() + "/../Resources/exiftool/exiftool";
    if (QFileInfo(bundled).isFile()) return bundled;
#ifdef HUVOLA_EXIFTOOL_SCRIPT
    const QString configured = QStringLiteral(HUVOLA_EXIFTOOL_SCRIPT);
    if (QFileInfo(configured).isFile()) return configured;
#endif
    const QString on_path = QStandardPaths::findExecutable("exiftool");
    if (!on_path.isEmpty()) return on_path;
    // perl will report the missing script; the worker then fails every
    // command at once.
    return bundled;
}

void set_exiftool_script_for_testing(const QString& path) {
    std::lock_guard<std::mutex> guard(script_override_lock);
    script_override = path;
}

exiftool_worker::exiftool_worker() : process_(new child_process(this)) {
    (void)metatype_registered;
    process_->setReadChannel(QProcess::StandardOutput);
    connect(process_, &QProcess::readyReadStandardOutput, this, &exiftool_worker::read_output);
    connect(process_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &exiftool_worker::process_finished);
    process_->setProgram("perl");
    // "-config" is read only as the first argument.
    QStringList arguments{exiftool_script_path()};
    config_fd_ = write_exiftool_config();
    if (config_fd_ >= 0) {
        process_->pass_descriptor(config_fd_);
        arguments << "-config" << QString("/proc/self/fd/%1").arg(config_fd_);
    }
    // "-stay_open 1" with "-@ -" keeps ExifTool reading argument lines from standard input.
    // "-common_args" applies the rest to every command. "-args" gives the "-Name=value" answers
    // parse_tags reads. "-charset filename=utf8" matches the UTF-8 bytes encode_path sends.
    arguments << QStringList{"-stay_open",
                             "1",
                             "-@",
                             "-",
                             "-common_args",
                             "-charset",
                             "filename=utf8",
                             "-args",
                             "-sort",
                             "-fast",
                             "-userParam",
                             QString("processOwner=%1").arg(QCoreApplication::applicationName())};
    process_->setArguments(arguments);
    // Standard error is only logged at debug level; it plays no part in matching answers.
    connect(process_, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray text = process_->readAllStandardError();
        QMessageLogger().debug("exiftool cerr: '%s'", text.constData());
    });
}

exiftool_worker::~exiftool_worker() {
    // The process is stopped before the configuration descriptor it was given is closed.
    shutdown();
    if (config_fd_ >= 0) ::close(config_fd_);
}

QByteArray exiftool_worker::gen_execute(int number) const {
    // Number 7 gives "\n-execute7\n". The leading line feed ends a last argument line that lacks
    // one.
    return QString("\n-execute%1\n").arg(number).toUtf8();
}

QByteArray exiftool_worker::gen_marker(int number) const {
    // The text ExifTool prints when the numbered -execute has finished; number 7 gives
    // "{ready7}\n".
    return QString("{ready%1}\n").arg(number).toUtf8();
}

bool exiftool_worker::write(const QString& text) {
    if (process_->state() != QProcess::Running) {
        QMessageLogger().warning("%s: Not writing: Process is not running.", Q_FUNC_INFO);
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (verbose_.load()) QMessageLogger().debug("%s: Writing '%s' to process.", Q_FUNC_INFO, bytes.constData());
    qint64 written = 0;
    int calls = 0;
    // At most 11 write calls. A failed call (-1) still counts and is retried, and a partial write
    // continues from where it stopped.
    while (calls < 11 && written < bytes.size()) {
        ++calls;
        const qint64 n = process_->write(bytes.constData() + written, bytes.size() - written);
        if (n == -1) {
            QMessageLogger().warning("%s: Failed to write to process: %s (%d).", Q_FUNC_INFO,
                                     qUtf8Printable(process_->errorString()), static_cast<int>(process_->error()));
        } else {
            written += n;
        }
    }
    if (written == bytes.size()) return true;
    QMessageLogger().critical("%s: Couldn't write all data. Wrote %d/%d bytes after %d attempts.", Q_FUNC_INFO,
                              static_cast<int>(written), static_cast<int>(bytes.size()), calls);
    return false;
}

bool exiftool_worker::start() {
    process_->start(QIODevice::ReadWrite);
    // If the process does not start within 2 s, fail() marks the worker failed, so each add_task
    // fails at once.
    if (process_->waitForStarted(2000)) return true;
    const QString reason = QString("Could not start exiftool: %1 (%2).")
                               .arg(process_->errorString())
                               .arg(static_cast<int>(process_->error()));
    fail(Q_FUNC_INFO, reason);
    return false;
}

bool exiftool_worker::send_restart() {
    // closing_ makes process_finished ignore the exit this restart causes.
    closing_ = true;
    while (process_->state() != QProcess::NotRunning) {
        write(close_command);
        if (!process_->waitForFinished(500)) {
            process_->kill();
            process_->waitForFinished(500);
        }
    }
    closing_ = false;
    process_->start(restart_open_mode_);
    QMessageLogger().debug("%s: Waiting for exiftool to start.", Q_FUNC_INFO);
    if (!process_->waitForStarted(5000)) {
        QMessageLogger().warning("%s: Could not start exiftool: %s (%d).", Q_FUNC_INFO,
                                 qUtf8Printable(process_->errorString()), static_cast<int>(process_->error()));
    }
    // The failure state is cleared only when the new process is running; otherwise tasks keep
    // failing at once.
    const bool running = process_->state() == QProcess::Running;
    if (running) {
        failed_ = false;
        failure_reported_ = false;
    }
    return running;
}

bool exiftool_worker::shutdown() {
    closing_ = true;
    // Busy: 5 rounds of 1000 ms; idle: 25 rounds of 200 ms. Either way the process gets about 5 s
    // in total.
    const int wait_ms = busy_ ? 1000 : 200;
    const int max_iterations = busy_ ? 5 : 25;
    int iterations = 0;
    if (process_->state() != QProcess::NotRunning) {
        do {
            if (!write(close_command)) QMessageLogger().debug("%s: Failed to write close command.", Q_FUNC_INFO);
            if (process_->waitForFinished(wait_ms)) {
                QMessageLogger().debug("%s: Process finished on iteration %d", Q_FUNC_INFO, iterations);
            } else {
                // Every round that times out sends a terminate signal except the last, which kills
                // the process. For a busy worker, rounds 0 to 3 terminate and round 4 kills.
                if (iterations < max_iterations - 1) {
                    QMessageLogger().debug("%s: Sending termination signal to process.", Q_FUNC_INFO);
                    process_->terminate();
                } else {
                    QMessageLogger().debug("%s: Sending kill signal to process.", Q_FUNC_INFO);
                    process_->kill();
                }
                ++iterations;
            }
        } while (process_->state() != QProcess::NotRunning && iterations < max_iterations);
    }
    QMessageLogger().debug("%s: Did %d iterations, state: %d", Q_FUNC_INFO, iterations,
                           static_cast<int>(process_->state()));
    // Nobody will answer what is still queued: let its callers go now.
    fail(Q_FUNC_INFO, QString());
    return process_->state() == QProcess::NotRunning;
}

void exiftool_worker::add_task(exif_response_ptr response, QByteArray data) {
    if (!response) return;
    // This catches a process that has stopped before its finished signal was handled, so the task
    // fails instead of being written to nothing.
    if (!failed_ && process_->state() != QProcess::Running) fail(Q_FUNC_INFO, "exiftool is not running.");
    if (failed_) {
        response->mark_error(exif_error::process_not_running);
        return;
    }
    // The task is queued first; execute_task sends it only when no other command is waiting for
    // its answer.
    queue_.append(task{std::move(response), std::move(data)});
    execute_task();
}

void exiftool_worker::verbose(bool value) {
    verbose_.store(value);
}

void exiftool_worker::do_ping(bool value) {
    ping_.store(value);
}

void exiftool_worker::execute_task() {
    // Only one command is in flight at a time, so marker_ always belongs to the front of the
    // queue.
    if (busy_ || failed_ || queue_.isEmpty()) return;
    busy_ = true;
    const task& next = queue_.first();
    const int number = next.response->number();
    marker_ = gen_marker(number);
    QByteArray command = next.data + gen_execute(number);
    // Nothing after a NUL is sent. encode_line refuses NULs, so only raw start_task data is cut
    // here.
    const int zero = command.indexOf('\0');
    if (zero >= 0) command.truncate(zero);
    // A failed write fails every queued task, because their answers would never come.
    if (!write(QString::fromUtf8(command))) fail(Q_FUNC_INFO, "Could not send a command to exiftool.");
}

int exiftool_worker::find_marker() const {
    if (marker_.isEmpty()) return -1;
    // Only a marker that starts a line ends the answer, so a tag value that
    // happens to contain the marker text cannot cut the answer short.
    int from = 0;
    for (;;) {
        const int pos = output_.indexOf(marker_, from);
        // For "Title=x{ready5}\n{ready5}\n", the marker at 7 follows "x" and is passed over. The
        // one at 16 follows a line feed and is returned. A marker at position 0 (an empty answer)
        // and -1 (no marker) return as they are.
        if (pos <= 0 || output_.at(pos - 1) == '\n') return pos;
        from = pos + 1;
    }
}

void exiftool_worker::read_output() {
    char buffer[2048];
    while (process_->bytesAvailable() > 0) {
        const qint64 n = process_->read(buffer, sizeof buffer);
        if (n < 0) {
            QMessageLogger().warning("%s: Reading process output failed: %s (%d).", Q_FUNC_INFO,
                                     qUtf8Printable(process_->errorString()), static_cast<int>(process_->error()));
            return;
        }
        output_.append(buffer, static_cast<int>(n));
        const int pos = find_marker();
        if (pos < 0) continue;
        if (queue_.isEmpty()) {
            QMessageLogger().critical("%s: Got expected output marker but the command queue is empty?", Q_FUNC_INFO);
            return;
        }
        const task done = queue_.takeFirst();
        // The answer excludes the marker, and the next line removes the marker with its line feed.
        done.response->deliver(output_.left(pos));
        output_.remove(0, pos + marker_.size());
        // Clearing busy_ before execute_task lets the next queued command go out.
        busy_ = false;
        execute_task();
    }
}

void exiftool_worker::process_finished(int exit_code, QProcess::ExitStatus status) {
    // Exits caused on purpose by send_restart or shutdown leave the worker as it is.
    if (closing_) return;
    // Set before read_output, so delivering a last answer does not send the next command.
    failed_ = true;  // nothing more is written to it
    // A complete answer already in the pipe is still delivered rather than failed.
    read_output();   // what ExifTool printed before it stopped still counts
    fail(Q_FUNC_INFO,
         status == QProcess::CrashExit
             ? QString("exiftool crashed; image metadata will not be read or written.")
             : QString("exiftool stopped (exit code %1); image metadata will not be read or written.").arg(exit_code));
}

void exiftool_worker::fail(const char* reporter, const QString& reason) {
    failed_ = true;
    // Logs once until a restart clears failure_reported_. Nothing is logged while closing or for
    // an empty reason.
    if (!failure_reported_ && !closing_ && !reason.isEmpty()) {
        failure_reported_ = true;
        QMessageLogger().warning("%s: %s", reporter, qUtf8Printable(reason));
    }
    // The queue and the read state are reset before any response is failed. A signal handler that
    // reaches the worker again then finds it empty and failed.
    const QList<task> pending = std::move(queue_);
    queue_.clear();
    busy_ = false;
    marker_.clear();
    output_.clear();
    for (const task& t : pending) t.response->mark_error(exif_error::process_not_running);
}

void exiftool_worker_init() {
    // Only the first call creates the worker; later calls return until detach has cleared the
    // global.
    if (worker_instance.load()) return;
    auto* thread = new QThread;
    thread->setObjectName("Exiftol IO Worker");
    thread->start(QThread::InheritPriority);
    auto* worker = new exiftool_worker;
    // From here the worker's slots run in the new thread, which is why start is invoked through
    // it.
    worker->moveToThread(thread);
    worker_thread.store(thread);
    worker_instance.store(worker);

    bool started = false;
    // Blocks the caller until start() has returned in the worker thread.
    if (!QMetaObject::invokeMethod(worker, "start", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, started)))
        QMessageLogger().warning("Failed to call start method on exiftool worker");
    QMessageLogger().info("%s: Worker started: %s", Q_FUNC_INFO, started ? "Ok" : "Failed");

    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The thread object is the connection's context, so the connection goes when that thread
        // is deleted. DirectConnection runs shutdown in the thread emitting aboutToQuit, not in
        // the worker thread it stops.
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, thread, [] { exiftool::shutdown(); }, Qt::DirectConnection);
    }
}

exiftool_worker* exiftool_worker_instance() {
    return worker_instance.load();
}

QThread* exiftool_worker_thread() {
    return worker_thread.load();
}

void exiftool_worker_detach(exiftool_worker*& worker, QThread*& thread) {
    // exchange hands the pointers to exactly one caller, so two concurrent shutdowns cannot both
    // delete the same worker and thread.
    worker = worker_instance.exchange(nullptr);
    thread = worker_thread.exchange(nullptr);
}

}  // namespace kv
