#include "widget_test_helpers.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace widget_test {

namespace {
// The pollers of the running case end with it: one whose box never came
// would otherwise answer a box of a later case.
std::vector<QPointer<QTimer>> live_pollers;
struct end_pollers_with_their_case : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const QPointer<QTimer>& poll : live_pollers) delete poll.data();
        live_pollers.clear();
    }
};
}  // namespace

void answer_modal(std::function<void(QWidget*)> answer) {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new end_pollers_with_their_case);
        return true;
    }();
    (void)listening;
    auto* poll = new QTimer;
    live_pollers.emplace_back(poll);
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
// Messages may come from worker threads while the test reads on its own.
std::mutex catcher_mutex;
message_catcher* current = nullptr;
QtMessageHandler previous = nullptr;
void catch_message(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(catcher_mutex);
    if (current) current->messages << text;
}
}  // namespace

message_catcher::message_catcher() {
    {
        std::lock_guard<std::mutex> lock(catcher_mutex);
        current = this;
    }
    previous = qInstallMessageHandler(catch_message);
}

message_catcher::~message_catcher() {
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(catcher_mutex);
    current = nullptr;
}

bool wait_for(const std::function<bool()>& done) {
    // Generous: the timers waited for are short, but a loaded two-core
    // machine running the sanitizer build may take seconds to get there.
    return QTest::qWaitFor(done, 10000);
}

}  // namespace widget_test
