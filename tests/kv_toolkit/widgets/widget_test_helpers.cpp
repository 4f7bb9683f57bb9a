#include "widget_test_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <memory>

namespace widget_test {

void answer_modal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

namespace {
message_catcher* current = nullptr;
QtMessageHandler previous = nullptr;
void catch_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (current) current->messages << text;
}
}  // namespace

message_catcher::message_catcher() {
    current = this;
    previous = qInstallMessageHandler(catch_message);
}

message_catcher::~message_catcher() {
    qInstallMessageHandler(previous);
    current = nullptr;
}

bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 1500) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace widget_test
