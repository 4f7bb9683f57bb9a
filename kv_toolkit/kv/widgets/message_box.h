/*
 * Declares a QMessageBox subclass whose static helpers take Qt's usual inputs: an icon, a parent,
 * a title and a text, then either a set of standard buttons or the caller's texts for Yes, No,
 * Cancel, Yes to All and No to All, and an optional default button. The private run takes the same
 * inputs plus a list that pairs standard buttons with texts. set_up_buttons and answer work on one
 * box instance.
 */
#pragma once
// Modal message boxes in the dark theme. The helpers mirror Qt's and add
// variants whose buttons carry the caller's texts; each returns the standard
// button that closed the box, Cancel when it was closed without one.

#include <QMessageBox>

#include <utility>
#include <vector>

namespace kv {

class message_box : public QMessageBox {
    Q_OBJECT

public:
    message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget* parent = nullptr);

    static StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                      StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton default_button = NoButton);
    // A two-button question whose buttons show the caller's yes and no texts; the result is still
    // a StandardButton, not an index or a text.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                                   const QString& no, StandardButton default_button = NoButton);
    // Adds a third text, for cancel, to the two-text question.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                                   const QString& no, const QString& cancel, StandardButton default_button = NoButton);
    // Four texts, for yes, no, yes-to-all and no-to-all; this form has no cancel text.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                                   const QString& no, const QString& yes_to_all, const QString& no_to_all,
                                   StandardButton default_button = NoButton);
    static StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                  StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    static StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons = Ok, StandardButton default_button = NoButton);
    // critical with the caller's texts exists only in this two-text form.
    static StandardButton critical(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                                   const QString& no, StandardButton default_button = NoButton);

    // Logs every answer at debug level.
    static bool verbose;

private:
    // Applies a button set and a default button to this already built box.
    void set_up_buttons(StandardButtons buttons, StandardButton default_button);
    StandardButton answer();
    // texts defaults to an empty list, for callers that give standard buttons only.
    static StandardButton run(Icon icon, QWidget* parent, const QString& title, const QString& text,
                              StandardButtons buttons, StandardButton default_button,
                              const std::vector<std::pair<StandardButton, QString>>& texts = {});
};

}  // namespace kv
