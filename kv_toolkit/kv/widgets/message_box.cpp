/*
 * Builds styled modal message boxes. Each static helper creates a message_box with no buttons,
 * adds the requested standard buttons and picks the default in set_up_buttons, and may relabel
 * some buttons. answer then runs the box and maps the click to a StandardButton. Closing without a
 * click counts as Cancel, and with verbose set every answer is logged.
 */
#include "kv/widgets/message_box.h"

#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace kv {

// When true, answer writes the title, text and chosen button to the debug log.
bool message_box::verbose = false;

message_box::message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    kv::init_gui_resources();
    setStyleSheet(
        theme::sheet("* {background-color: @window;color: @text; }/*QAbstractButton { background-color: "
                     "@field;background-image: none;border-image: none; }*/@dialog_buttons"));
}

void message_box::set_up_buttons(StandardButtons buttons, StandardButton default_button) {
    // The icon label is found by Qt's internal object name; if it is not found, the icon keeps the
    // general sheet.
    if (auto* icon_label = findChild<QLabel*>("qt_msgboxex_icon_label"))
        icon_label->setStyleSheet(
            theme::sheet("background: none; background-color: @window; color: rgb(184,196,191);"));
    auto* box = findChild<QDialogButtonBox*>();
    // Walks every standard-button bit from Ok to RestoreDefaults in rising order, so buttons are
    // added in flag order, not in any order the caller has in mind.
    for (unsigned flag = QMessageBox::Ok; flag <= QMessageBox::RestoreDefaults; flag <<= 1) {
        if (!(buttons & flag)) continue;
        QPushButton* added = addButton(StandardButton(flag));
        // Once a default is set, later buttons can no longer take it. With NoButton the first
        // accept-role button wins: Ok | Cancel makes Ok the default, while Yes | No gets none
        // here, since Yes has the yes role.
        if (defaultButton()) continue;
        const bool accepts = box && box->buttonRole(added) == QDialogButtonBox::AcceptRole;
        if (default_button == NoButton ? accepts : default_button == StandardButton(flag)) setDefaultButton(added);
    }
}

QMessageBox::StandardButton message_box::answer() {
    const int result = exec();
    QAbstractButton* clicked = clickedButton();
    // A result of -1 or no clicked button both report Cancel, even when no Cancel button was
    // offered.
    const bool cancelled = result == -1 || !clicked;
    if (verbose)
        qDebug("MessageBox \"%s\" \"%s\": %s", windowTitle().toUtf8().constData(), text().toUtf8().constData(),
               cancelled ? "Cancel" : clicked->text().toUtf8().constData());
    return cancelled ? Cancel : standardButton(clicked);
}

QMessageBox::StandardButton message_box::run(Icon icon, QWidget* parent, const QString& title, const QString& text,
                                             StandardButtons buttons, StandardButton default_button,
                                             const std::vector<std::pair<StandardButton, QString>>& texts) {
    // Created with NoButton so that set_up_buttons alone adds the buttons and picks the default.
    message_box box(icon, title, text, NoButton, parent);
    box.set_up_buttons(buttons, default_button);
    // A text for a button that is not in the box is ignored.
    for (const auto& [which, label] : texts)
        if (QAbstractButton* b = box.button(which)) b->setText(label);
    return box.answer();
}

QMessageBox::StandardButton message_box::information(QWidget* parent, const QString& title, const QString& text,
                                                     StandardButtons buttons, StandardButton default_button) {
    return run(Information, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  StandardButtons buttons, StandardButton default_button) {
    return run(Question, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes, const QString& no,
                                                  StandardButton default_button) {
    // Yes and No are relabelled, but the result still reads Yes or No, so callers compare against
    // those; the language prompt checks for No to quit.
    return run(Question, parent, title, text, Yes | No, default_button, {{Yes, yes}, {No, no}});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes, const QString& no, const QString& cancel,
                                                  StandardButton default_button) {
    return run(Question, parent, title, text, Yes | No | Cancel, default_button,
               {{Yes, yes}, {No, no}, {Cancel, cancel}});
}

QMessageBox::StandardButton message_box::question(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes, const QString& no, const QString& yes_to_all,
                                                  const QString& no_to_all, StandardButton default_button) {
    return run(Question, parent, title, text, Yes | No | YesToAll | NoToAll, default_button,
               {{Yes, yes}, {No, no}, {YesToAll, yes_to_all}, {NoToAll, no_to_all}});
}

QMessageBox::StandardButton message_box::warning(QWidget* parent, const QString& title, const QString& text,
                                                 StandardButtons buttons, StandardButton default_button) {
    return run(Warning, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title, const QString& text,
                                                  StandardButtons buttons, StandardButton default_button) {
    return run(Critical, parent, title, text, buttons, default_button);
}

QMessageBox::StandardButton message_box::critical(QWidget* parent, const QString& title, const QString& text,
                                                  const QString& yes, const QString& no,
                                                  StandardButton default_button) {
    return run(Critical, parent, title, text, Yes | No, default_button, {{Yes, yes}, {No, no}});
}

}  // namespace kv
