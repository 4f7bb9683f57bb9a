#pragma once
// One ExifTool command's answer, as seen by the thread that waits for it.
// The worker thread fills it in; the waiting thread polls it.

#include <QByteArray>
#include <QMutex>

class QAbstractEventDispatcher;
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kv {

enum class exif_error : int {
    // The caller's deadline passed without an answer.
    timeout = 0,
    // ExifTool failed to start or has stopped; the command was not answered.
    process_not_running = 1,
};

class exif_response : public QObject {
    Q_OBJECT

public:
    explicit exif_response(int32_t number);

    // The command's -execute number, unique in the process run.
    int32_t number() const { return number_; }

    // Waits up to `milliseconds` for the answer while the calling thread's
    // events other than user input are processed. True when the answer
    // arrived in time and the response was not aborted. Returns early, with
    // false, once the command has failed.
    bool await(int milliseconds);

    void mark_ready();
    void mark_error(exif_error e);
    bool is_ready() const;
    // The error the command failed with, if it failed.
    bool has_failed() const;
    exif_error failure() const;
    // A copy of the answer; complete once is_ready() is true.
    QByteArray get_data() const;
    // From now on is_ready() and await() report false, whatever arrives.
    void abort();

    // Stores the answer and marks the response ready (worker thread).
    void deliver(const QByteArray& answer);

signals:
    void ready(kv::exif_response* request);
    void error(kv::exif_error code);
    void finished();

private:
    void wake_waiter();

    const int32_t number_;
    // The event dispatcher of the thread in await(), while it waits.
    std::atomic<QAbstractEventDispatcher*> waiter_{nullptr};
    std::atomic<bool> ready_{false};
    std::atomic<bool> aborted_{false};
    // -1 while the command has not failed, else the exif_error value.
    std::atomic<int> error_{-1};
    mutable QMutex answer_lock_;
    QByteArray answer_;
};

// Shared by the caller that waits and the worker's queue, so a response is
// released as soon as both are done with it, also when the answer comes late.
using exif_response_ptr = std::shared_ptr<exif_response>;

}  // namespace kv
