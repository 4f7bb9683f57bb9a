#include "kv/exiftool_response.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

namespace kv {

exif_response::exif_response(int32_t number) : number_(number) {}

bool exif_response::await(int milliseconds) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::max(0, milliseconds));

    // The waiting thread sleeps in its event dispatcher until events come,
    // the deadline passes or the worker thread wakes it (wake_waiter). No
    // object of this frame receives the worker's signals: a queued call
    // to a local event loop raced the loop's end and could outlive it.
    waiter_.store(QAbstractEventDispatcher::instance(), std::memory_order_release);
    struct forget_waiter {
        std::atomic<QAbstractEventDispatcher*>& waiter;
        ~forget_waiter() { waiter.store(nullptr, std::memory_order_release); }
    } forget{waiter_};

    for (;;) {
        if (aborted_.load()) return false;
        if (ready_.load(std::memory_order_acquire)) {
            deadline.stop();
            return true;
        }
        if (has_failed()) return false;
        if (deadline.remainingTime() <= 0) {
            mark_error(exif_error::timeout);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

void exif_response::wake_waiter() {
    // A dispatcher lives as long as its thread, and a wake-up that comes
    // while nobody sleeps only makes the next wait return at once.
    if (QAbstractEventDispatcher* d = waiter_.load(std::memory_order_acquire)) d->wakeUp();
}

void exif_response::mark_ready() {
    if (aborted_.load()) return;
    ready_.store(true, std::memory_order_release);
    wake_waiter();
    emit ready(this);
    emit finished();
}

void exif_response::mark_error(exif_error e) {
    if (aborted_.load()) return;
    ready_.store(false);
    error_.store(static_cast<int>(e));
    wake_waiter();
    emit error(e);
    emit finished();
}

bool exif_response::is_ready() const {
    return ready_.load(std::memory_order_acquire) && !aborted_.load();
}

bool exif_response::has_failed() const {
    return error_.load() >= 0;
}

exif_error exif_response::failure() const {
    return static_cast<exif_error>(std::max(0, error_.load()));
}

QByteArray exif_response::get_data() const {
    QMutexLocker guard(&answer_lock_);
    return answer_;
}

void exif_response::abort() {
    aborted_.store(true);
}

void exif_response::deliver(const QByteArray& answer) {
    {
        QMutexLocker guard(&answer_lock_);
        answer_ = answer;
    }
    mark_ready();
}

}  // namespace kv
