/*
 * Builds a QInputDialog for each call, styles it with one of two dark style sheets chosen by
 * input_dialog::new_flat_style, runs it modally and returns the entered value. Each getter sets
 * the input mode and starting value, then calls run, which applies the style, title and label,
 * executes the dialog and reports acceptance through *ok. On cancel the number and item getters
 * return their starting value, while the two text getters return an empty string.
 */
#include "kv/widgets/input_dialog.h"

#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

namespace kv {

// Read on every run, so a change applies to the next dialog opened; false keeps the bordered
// style.
bool input_dialog::new_flat_style = false;

namespace {

// Both styles call init_gui_resources first and remove the context-help button from the title bar;
// their sheets use the resource image :/gui/combobox/arrow.png.
void prepare(QInputDialog& dialog) {
    kv::init_gui_resources();
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Styles, titles and runs the dialog; the result tells whether it was accepted.
bool run(QInputDialog& dialog, const QString& title, const QString& label, bool* ok) {
    if (input_dialog::new_flat_style)
        style_dialog_flat(dialog);
    else
        style_dialog(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // ok may be null; the return value carries the same answer.
    if (ok) *ok = accepted;
    return accepted;
}

}  // namespace

// Bordered variant: the line edit and combobox get a 1-pixel border, and the buttons take the
// shared @dialog_buttons part.
void style_dialog(QInputDialog& dialog) {
    prepare(dialog);
    dialog.setStyleSheet(theme::sheet(
        "* {background: none;background-color: @window;border-image: none;color: @text; "
        "}/*QAbstractButton { background-color: @border; }*/@dialog_buttons"
        "QLineEdit { border: 1px solid @border; background-color: rgb(38,38,38); "
        "}QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;selection-background-"
        "color:rgb(200,210,200);font-size:12px;background-color:@field;border: 1px solid "
        "@border;selection-color:#000;}QComboBox "
        "QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);background-color:@field;border: 1px solid @border;selection-color:#000;}"
        "QComboBox "
        "QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-background-"
        "color:rgb(200,210,200);border-width:0px;border-left:1px solid "
        "@border;}QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);width:20;}@tooltip@list_scroll_bar"));
}

// Flat variant: no borders, with its own button padding and hover and disabled colours instead of
// @dialog_buttons.
void style_dialog_flat(QInputDialog& dialog) {
    prepare(dialog);
    dialog.setStyleSheet(theme::sheet(
        "* {background: none;background-color: @window;border-image: none;color: @text; "
        "}QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em; padding-bottom: "
        "0.25ex; border:none;}QAbstractButton::pressed{border-style:none;border:none;}QAbstractButton::hover{"
        "color:@hover;}QAbstractButton::disabled{color:@disabled;}QLineEdit "
        "{background:rgb(38,38,38);color:rgb(220,220,220);border:none;selection-background-color:@text;"
        "selection-color:#000;}QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:"
        "0px;selection-background-color:rgb(200,210,200);font-size:12px;background-color:@field;"
        "border:none;selection-color:#000;color:rgb(160,160,160);}QComboBox "
        "QAbstractItemView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rgb(200,"
        "210,200);background-color:@field;border:none;selection-color:#000;color:@text;}"
        "QComboBox "
        "QAbstractItemView::item{padding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-background-"
        "color:rgb(200,210,200);border:none;}QComboBox::down-arrow{image:url(:/gui/combobox/arrow.png);"
        "width:20;}@tooltip@list_scroll_bar"));
}

double input_dialog::get_double(QWidget* parent, const QString& title, const QString& label, double value, double min,
                                double max, int decimals, bool* ok, Qt::WindowFlags flags) {
    QInputDialog dialog(parent, flags);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(decimals);
    // The range is set before the value so the starting value is held within min and max; on
    // cancel the caller still gets the unclamped value back.
    dialog.setDoubleRange(min, max);
    dialog.setDoubleValue(value);
    return run(dialog, title, label, ok) ? dialog.doubleValue() : value;
}

int input_dialog::get_int(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                          int step, bool* ok, Qt::WindowFlags flags) {
    QInputDialog dialog(parent, flags);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(min, max);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    return run(dialog, title, label, ok) ? dialog.intValue() : value;
}

QString input_dialog::get_item(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                               int current, bool editable, bool* ok, Qt::WindowFlags flags,
                               Qt::InputMethodHints hints) {
    // An out-of-range current gives an empty start, for example current = 5 with three items;
    // cancelling then returns that empty string.
    const QString start = current >= 0 && current < items.size() ? items.at(current) : QString();
    QInputDialog dialog(parent, flags);
    dialog.setComboBoxItems(items);
    // Editable first: only an editable combobox can start with a text outside the list.
    dialog.setComboBoxEditable(editable);
    dialog.setTextValue(start);
    dialog.setInputMethodHints(hints);
    return run(dialog, title, label, ok) ? dialog.textValue() : start;
}

QString input_dialog::get_multi_line_text(QWidget* parent, const QString& title, const QString& label,
                                          const QString& text, bool* ok, Qt::WindowFlags flags,
                                          Qt::InputMethodHints hints) {
    QInputDialog dialog(parent, flags);
    dialog.setOptions(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setTextValue(text);
    dialog.setInputMethodHints(hints);
    // Cancelling returns an empty string, not the text passed in.
    return run(dialog, title, label, ok) ? dialog.textValue() : QString();
}

QString input_dialog::get_text(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode mode,
                               const QString& text, bool* ok, Qt::WindowFlags flags, Qt::InputMethodHints hints,
                               QString ok_text, QString cancel_text) {
    QInputDialog dialog(parent, flags);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(mode);
    dialog.setInputMethodHints(hints);
    // Empty button texts keep Qt's own captions.
    if (!ok_text.isEmpty()) dialog.setOkButtonText(ok_text);
    if (!cancel_text.isEmpty()) dialog.setCancelButtonText(cancel_text);
    return run(dialog, title, label, ok) ? dialog.textValue() : QString();
}

}  // namespace kv
