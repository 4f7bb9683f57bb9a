/*
 * Reads and writes image metadata by sending ExifTool argument-file commands to the worker thread
 * and waiting for each answer. Each operation first calls exiftool_worker_init so a worker exists,
 * then builds its lines through exiftool_arguments so paths and values reach ExifTool unchanged.
 * It passes the command to run(), which queues it with start_task and waits up to the shared
 * deadline. Answers in "-Name=value" form become maps through parse_tags. command_counter and
 * deadline_ms are atomics shared by every caller, and shutdown clears the worker globals so the
 * next operation builds a new worker.
 */
#include "kv/exiftool.h"

#include "kv/exiftool_arguments.h"
#include "kv/exiftool_data.h"
#include "kv/exiftool_worker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageLogger>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <optional>

namespace kv {

namespace {

// Bumped once per start_task, so every response gets its own number. The worker uses that number
// for the "-execute" line and the "{ready}" marker it waits for. fetch_add keeps numbers distinct
// across threads.
std::atomic<int32_t> command_counter{0};
// Read by run() through answer_deadline() and changed by set_answer_deadline(); it applies to the
// next await that starts.
std::atomic<int> deadline_ms{60000};

// Runs one command and returns ExifTool's answer, decoded up to its first
// zero byte; nothing when no answer came in time.
std::optional<QString> run(const QByteArray& command) {
    const exif_response_ptr response = exiftool::start_task(command);
    // await returns false on timeout (it marks the response exif_error::timeout), on a failed
    // command and on abort. All three give no answer here.
    if (!response->await(exiftool::answer_deadline())) return std::nullopt;
    const QByteArray answer = response->get_data();
    // Only the text before the first NUL is decoded: "abc\0xyz" yields "abc".
    const int zero = answer.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? answer.left(zero) : answer);
}

void log_refusal(const char* reporter, const char* what, const QString& path, const QString& reason) {
    QMessageLogger().warning("%s: Not %s '%s': %s.", reporter, what, qUtf8Printable(path), qUtf8Printable(reason));
}

// The tags of one file, asked for with the option lines in front of its
// name; nothing when the name cannot be passed or no answer came.
std::optional<exif_tag_map> read_file_tags(const char* reporter, const QString& path, const QByteArray& options) {
    QString error;
    const std::optional<QByteArray> file = exiftool_arguments::encode_path(path, &error);
    if (!file) {
        log_refusal(reporter, "reading tags of", path, error);
        return std::nullopt;
    }
    // The option lines come first and the file line last, for example "-G1\n" followed by the
    // encoded absolute path.
    const std::optional<QString> answer = run(options + *file);
    if (!answer) return std::nullopt;
    return exiftool::parse_tags(*answer);
}

}  // namespace

exif_response_ptr exiftool::start_task(const QByteArray& data) {
    // Shared because the caller waiting here and the worker's queue both hold it. An answer that
    // arrives after the caller gave up still has an object to land in.
    auto response = std::make_shared<exif_response>(command_counter.fetch_add(1));
    exiftool_worker* worker = exiftool_worker_instance();
    // The blocking queued call returns only after add_task has run in the worker thread, so the
    // response is already queued or failed before await starts. A caller on the worker's own
    // thread would deadlock here.
    const bool invoked =
        worker && QMetaObject::invokeMethod(worker, "add_task", Qt::BlockingQueuedConnection,
                                            Q_ARG(kv::exif_response_ptr, response), Q_ARG(QByteArray, data));
    // The worker is null before init and after shutdown detached it. Marking the error makes the
    // caller's await return false at once instead of waiting out the deadline.
    if (!invoked) {
        QMessageLogger().warning("%s: Failed to invoke add_task method in exiftool worker.", Q_FUNC_INFO);
        response->mark_error(exif_error::process_not_running);
    }
    return response;
}

exif_tag_map exiftool::parse_tags(const QString& answer) {
    exif_tag_map tags;
    // Each line such as "-IFD0:Make=Canon" gives the key "IFD0:Make" and the value "Canon". mid(1)
    // drops the leading "-", and the split is at the first "=", so a value keeps any "=" of its
    // own. A repeated key keeps its last value.
    for (const QString& line : answer.split('\n', Qt::SkipEmptyParts)) {
        const int equals = line.indexOf('=');
        if (equals < 0) continue;
        tags[line.left(equals).mid(1).trimmed()] = line.mid(equals + 1).trimmed();
    }
    return tags;
}

exif_tag_map exiftool::read_tags(const QString& path, bool group_names, bool debug) {
    exiftool_worker_init();
    const std::optional<exif_tag_map> tags =
        read_file_tags(Q_FUNC_INFO, path, group_names ? QByteArray("-G1\n") : QByteArray());
    if (!tags) return {};
    if (debug) qDebug() << path << *tags;
    return *tags;
}

// Every name is checked before anything is sent: one name that is not a tag name refuses the whole
// read with an empty map. An empty list sends only the file line, the same request as read_tags
// without group names.
exif_tag_map exiftool::read_specific_tags(const QString& path, const std::vector<QString>& names) {
    exiftool_worker_init();
    QString error;
    QByteArray requests;
    for (const QString& name : names) {
        const std::optional<QByteArray> request = exiftool_arguments::encode_tag_request(name, &error);
        if (!request) {
            log_refusal(Q_FUNC_INFO, "reading tags of", path, error);
            return {};
        }
        requests += *request;
    }
    return read_file_tags(Q_FUNC_INFO, path, requests).value_or(exif_tag_map());
}

exiftool::write_outcome exiftool::write_tags_in_place(const QString& path, const exif_tag_map& tags) {
    exiftool_worker_init();
    QString error;
    const std::optional<QByteArray> file = exiftool_arguments::encode_path(path, &error);
    if (!file) {
        log_refusal(Q_FUNC_INFO, "writing tags to", path, error);
        return write_outcome::unchanged;
    }
    // "-overwrite_original_in_place" writes into the existing file instead of leaving a backup
    // copy. "-m" lets minor ExifTool errors pass.
    QByteArray command = "\n" + *file + "-overwrite_original_in_place\n-m\n";
    // Tags are added in key order. A skipped or badly named tag is only left out, but a value that
    // cannot be encoded refuses the whole write, and then nothing is sent.
    for (const auto& [name, value] : tags) {
        switch (exiftool_arguments::check_tag(name, value)) {
            case exiftool_arguments::tag_check::skip:
                continue;
            case exiftool_arguments::tag_check::bad_name:
                QMessageLogger().warning("%s: Not writing '%s' to '%s': not a tag name.", Q_FUNC_INFO,
                                         qUtf8Printable(name), qUtf8Printable(path));
                continue;
            case exiftool_arguments::tag_check::write:
                break;
        }
        const std::optional<QByteArray> line = exiftool_arguments::encode_assignment(name, value, &error);
        if (!line) {
            log_refusal(Q_FUNC_INFO, "writing tags to", path, QString("the value of %1: %2").arg(name, error));
            return write_outcome::unchanged;
        }
        command += *line;
    }

    // With no tag left, the command still goes out with the file line and the options alone.
    const std::optional<QString> answer = run(command);
    // No answer gives "unknown" rather than "unchanged", because ExifTool may have been rewriting
    // the file when the wait ended.
    if (!answer) return write_outcome::unknown;
    // Failure is recognised only by ExifTool's summary text. Any other answer counts as written.
    if (answer->contains("files weren't updated due to errors")) {
        QMessageLogger().warning("%s: Failed to execute command on '%s': '%s'.", Q_FUNC_INFO, qUtf8Printable(path),
                                 qUtf8Printable(*answer));
        return write_outcome::unchanged;
    }
    return write_outcome::written;
}

bool exiftool::write_tags(const QString& path, const exif_tag_map& tags) {
    return write_tags_in_place(path, tags) == write_outcome::written;
}

void exiftool::set_application_info(exif_tag_map& tags) {
    // With organisation "Org" and application "App", both tags become "Org - App".
    const QString v = QString("%1 - %2").arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    tags["Software"] = v;
    tags["CreatorTool"] = v;
}

bool exiftool::write_application_info_to_exif(const QString& path) {
    exif_tag_map tags;
    set_application_info(tags);
    return write_tags(path, tags);
}

exif_tag_map exiftool::remove_nonwriteable_tags(const exif_tag_map& tags, bool keep_file_location) {
    static const QStringList file_location_tags = {"FileName", "Directory"};
    // The forbidden table, the look tags and the image structure tags, by
    // whole key. Built once: the table has thousands of names, and a map is
    // filtered by looking each of its own keys up.
    static const QSet<QString> removed = [] {
        QSet<QString> names;
        for (const std::string_view name : exiftool_data::forbidden_tags)
            names.insert(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        for (const char* name : {"LookAmount",
                                 "LookGroup",
                                 "LookName",
                                 "LookParametersCameraProfile",
                                 "LookParametersConvertToGrayscale",
                                 "LookParametersLookTable",
                                 "LookParametersProcessVersion",
                                 "LookParametersToneCurvePV2012",
                                 "LookParametersToneCurvePV2012Blue",
                                 "LookParametersToneCurvePV2012Green",
                                 "LookParametersToneCurvePV2012Red",
                                 "LookParametersVersion",
                                 "LookSupportsAmount",
                                 "LookSupportsMonochrome",
                                 "LookSupportsOutputReferred",
                                 "LookUuid",
                                 "OverrideLookVignette",
                                 "SamplesPerPixel",
                                 "Compression",
                                 "RowsPerStrip",
                                 "BitsPerSample",
                                 "ThumbnailLength",
                                 "ThumbnailOffset",
                                 "PhotoshopThumbnail"})
            names.insert(QString::fromLatin1(name));
        return names;
    }();

    exif_tag_map result;
    // The source map is iterated in key order, so each emplace_hint at the end inserts in constant
    // time.
    for (const auto& tag : tags) {
        // The lookup is by whole key, so a group-prefixed key such as "IFD0:Compression" does not
        // match a plain name in the set.
        if (removed.contains(tag.first)) continue;
        // FileName and Directory bypass check_tag when they are kept, because check_tag would
        // classify them as skip.
        if (file_location_tags.contains(tag.first)) {
            if (!keep_file_location) continue;
        } else if (exiftool_arguments::check_tag(tag.first, tag.second) != exiftool_arguments::tag_check::write) {
            // What write_tags would leave out anyway: pseudo-tags,
            // placeholders and keys that are no tag names.
            continue;
        }
        result.emplace_hint(result.end(), tag);
    }
    return result;
}

void exiftool::shutdown() {
    // Detaching first means concurrent callers from now on see no worker, and their start_task
    // fails at once instead of queueing.
    exiftool_worker* worker = nullptr;
    QThread* thread = nullptr;
    exiftool_worker_detach(worker, thread);
    // With no thread, the worker was never started or has already been shut down.
    if (!thread) return;

    bool closed = false;
    // Blocks until the worker's own shutdown has returned in its thread. "closed" stays false if
    // the call could not be made.
    if (!worker ||
        !QMetaObject::invokeMethod(worker, "shutdown", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, closed)))
        QMessageLogger().warning("Failed to call shutdown method on exiftool worker");
    QMessageLogger().info("%s: Worker shutdown: %s", Q_FUNC_INFO, closed ? "Ok" : "Failed");

    // The worker is destroyed in its own thread, which runs its deferred
    // deletions as it finishes.
    if (worker) worker->deleteLater();
    // quit() ends the thread's event loop. If the thread has not finished within 10 s it is not
    // deleted while running, but left to deleteLater.
    thread->quit();
    if (thread->wait(10000))
        delete thread;
    else
        thread->deleteLater();
}

void exiftool::verbose(bool value) {
    // Reaches only the current worker; the value is not kept here for a worker created after
    // shutdown.
    if (exiftool_worker* worker = exiftool_worker_instance()) worker->verbose(value);
}

void exiftool::do_ping(bool value) {
    if (exiftool_worker* worker = exiftool_worker_instance()) worker->do_ping(value);
}

void exiftool::set_answer_deadline(int milliseconds) {
    // await clamps negative values to 0, which makes the first deadline check fail at once unless
    // the answer is already there.
    deadline_ms.store(milliseconds);
}

int exiftool::answer_deadline() {
    return deadline_ms.load();
}

}  // namespace kv
