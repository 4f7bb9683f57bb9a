#pragma once
// Helpers of the widget tests: answering modal dialogs from a timer, catching
// Qt's debug output, and painting a widget's hook into a known image.

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace widget_test {

// Once a modal widget is up, hands it to answer (from inside its event loop).
// A modal that has not come by the end of the case is not waited for longer.
void answer_modal(std::function<void(QWidget*)> answer);

// Collects Qt's messages while alive.
class message_catcher {
public:
    message_catcher();
    ~message_catcher();
    QStringList messages;
};

// Lets the event loop run until done(), or gives up after ten seconds.
bool wait_for(const std::function<bool()>& done);

}  // namespace widget_test
