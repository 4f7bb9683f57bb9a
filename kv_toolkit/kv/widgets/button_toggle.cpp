/*
 * Buttons built here share one group vector through a shared_ptr: each constructor appends itself
 * and the destructor removes itself. setChecked and the toggled slot group_integrity_check apply
 * the group rules: checking a member unchecks the rest, and with keep_one a lone checked member
 * stays checked. A frame drawn over the button follows the checked state while
 * frame_follows_checked is set, and paintEvent syncs it before painting. button_toggle_switch
 * swaps its background image by rebuilding its style sheet from the checked state. button_combobox
 * puts a child widget in place of the list popup and shows or hides it on alternate showPopup
 * calls.
 */
#include "kv/widgets/button_toggle.h"

#include "kv/widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kv {

button_toggle::button_toggle(const QString& text, QWidget* parent, button_toggle* group_of)
    : QPushButton(text, parent), group(group_of ? group_of->group : std::make_shared<std::vector<button_toggle*>>()) {
    // Joining is an append, so the group lists its members in order of construction; a button
    // passed as group_of shares the very same vector, not a copy.
    group->push_back(this);
    setCheckable(true);
    // toggled fires on every change of the checked state, so the group rules run again after each
    // change.
    connect(this, &QAbstractButton::toggled, this, &button_toggle::group_integrity_check);
}

button_toggle::~button_toggle() {
    // Erase-remove drops every pointer to this button, so the group keeps no dangling member; the
    // vector lives on while other members still share it.
    group->erase(std::remove(group->begin(), group->end(), this), group->end());
}

bool button_toggle::other_checked() const {
    // True only when some member other than this one is checked.
    return std::any_of(group->begin(), group->end(), [this](button_toggle* b) { return b != this && b->isChecked(); });
}

void button_toggle::uncheck_others() {
    // A copy: unchecking a member runs its own checks.
    const std::vector<button_toggle*> members = *group;
    // Each member goes through the group-aware setChecked; its keep_one test lets it be unchecked
    // because this button counts as another checked member.
    for (button_toggle* b : members)
        if (b != this) b->setChecked(false);
}

void button_toggle::setChecked(bool checked) {
    // With keep_one, a checked button that is the only checked member ignores the call whatever is
    // asked; e.g. with A checked and B unchecked, A.setChecked(false) leaves A checked.
    if (keep_one && isChecked() && !other_checked()) return;
    QAbstractButton::setChecked(checked);
    // Reads the state after the base call rather than the argument, so a refused change unchecks
    // nothing.
    if (isChecked()) uncheck_others();
    if (frame_follows_checked) frame_on = isChecked();
}

void button_toggle::group_integrity_check(bool) {
    // With keep_one, an uncheck of the last checked member is undone here: the button checks
    // itself again.
    if (keep_one && !isChecked() && (group->empty() || !other_checked())) setChecked(true);
    if (isChecked()) uncheck_others();
}

void button_toggle::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    // Synced and repainted at once with repaint rather than update, so the frame matches the press
    // before the event returns.
    if (frame_follows_checked) frame_on = isChecked();
    repaint();
}

void button_toggle::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    if (frame_follows_checked) frame_on = isChecked();
    repaint();
}

void button_toggle::mouseDoubleClickEvent(QMouseEvent* event) {
    // Treated as a press, so it runs the same frame sync and repaint.
    mousePressEvent(event);
}

bool button_toggle::hitButton(const QPoint& pos) const {
    // Any point inside the widget's rectangle counts as a hit.
    return rect().contains(pos);
}

void button_toggle::paintEvent(QPaintEvent* event) {
    // A default QRect runs from (0,0) to (-1,-1), so this test marks a frame never set. It is then
    // sized once from the widget: an 80x24 button gets (1,1) to (80,24), and later resizes do not
    // change it.
    if (frame_rect.right() == frame_rect.left() - 1 && frame_rect.bottom() == frame_rect.top() - 1)
        frame_rect = QRect(QPoint(1, 1), QPoint(width(), height()));
    if (frame_follows_checked) frame_on = isChecked();
    QPushButton::paintEvent(event);
    // Without frame_on only the stock button is painted.
    if (!frame_on) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel pen in the theme highlight colour, drawn over the stock painting.
    painter.setPen(QPen(QColor(theme::highlight), 2));
    painter.drawRect(frame_rect);
}

button_toggle_switch::button_toggle_switch(const QString& off, const QString& on, QWidget* parent)
    : button_toggle(QString(), parent), off_image(off), on_image(on) {
    // The button starts unchecked, so the first sheet shows off_image.
    setStyleSheet(sheet());
}

QString button_toggle_switch::sheet() const {
    // The tooltip rules are appended because each setStyleSheet replaces the whole sheet.
    return "QPushButton{background-image:url(" + (isChecked() ? on_image : off_image) + ");}" + theme::tooltip();
}

void button_toggle_switch::mousePressEvent(QMouseEvent* event) {
    button_toggle::mousePressEvent(event);
    update();
    setStyleSheet(sheet());
    // A press toggles unless it is a left press on a checked switch, so a left press never turns
    // it off. The sheet was set before the toggle; paintEvent brings it up to date.
    if (toggle_on_press && !(event->button() == Qt::LeftButton && isChecked())) toggle();
}

void button_toggle_switch::mouseReleaseEvent(QMouseEvent* event) {
    button_toggle::mouseReleaseEvent(event);
    update();
    setStyleSheet(sheet());
}

void button_toggle_switch::paintEvent(QPaintEvent* event) {
    button_toggle::paintEvent(event);
    const QString s = sheet();
    // Only a changed sheet is set again, so repeated paints with an unchanged state set nothing.
    if (styleSheet() != s) setStyleSheet(s);
}

button_combobox::button_combobox(QWidget* parent) : QComboBox(parent) {
    // Starts hidden so that the first showPopup shows it.
    popup_widget.hide();
}

void button_combobox::mousePressEvent(QMouseEvent* event) {
    QComboBox::mousePressEvent(event);
    // Emitted after the base press, which may already have opened the popup.
    emit clicked();
    update();
}

void button_combobox::paintEvent(QPaintEvent*) {
    // Without custom_paint the combobox draws nothing at all, not even its stock look.
    if (!custom_paint) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    custom_paint(painter);
}

void button_combobox::showPopup() {
    QComboBox::showPopup();
    // skip_popup absorbs one call: it is cleared and popup_widget is left as it is.
    if (skip_popup) {
        skip_popup = false;
        update();
        return;
    }
    if (popup_widget.isHidden()) {
        // A child of the window, so that it sits over the other widgets there.
        if (popup_widget.parentWidget() != window()) popup_widget.setParent(window());
        // Placed at the combobox's bottom-left in window coordinates, overlapping its last pixel
        // row by one.
        popup_widget.move(mapTo(window(), QPoint(0, height() - 1)));
        popup_widget.show();
    } else {
        // A call while the widget is shown closes both it and the base list.
        popup_widget.hide();
        QComboBox::hidePopup();
        update();
    }
    update();
}

}  // namespace kv
