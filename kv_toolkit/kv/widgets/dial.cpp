#include "kv/widgets/dial.h"

#include "kv/widgets/fader_strip.h"
#include "kv/widgets/theme.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int dial_frames = 60;  // frames 0 .. 60
constexpr int dial_pitch = 69;
const QRect dial_cell(18, 17, 33, 40);

// What the text field's text means for its dial: the number, or the dial's
// default when the text is not one.
float text_value(const QValidator* validator, QString text, float fallback) {
    if (validator) validator->fixup(text);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || std::isnan(number)) return fallback;
    return static_cast<float>(number);
}

}  // namespace

dial::dial(double minimum, double maximum, double default_value, float lower, float upper, QWidget* parent)
    : QDial(parent),
      sprite(shared_strip(QStringLiteral(":/gui/poti/gui.png"))),
      default_value(static_cast<float>(default_value)),
      lower(lower),
      upper(upper) {
    setRange(static_cast<int>(minimum * 1000), static_cast<int>(maximum * 1000));
    setFocusPolicy(Qt::NoFocus);
    setValue_float(static_cast<float>(default_value));
    setStyleSheet(theme::tooltip());
}

dial::dial(double minimum, double maximum, double default_value, QWidget* parent)
    : dial(minimum, maximum, default_value, static_cast<float>(minimum), static_cast<float>(maximum), parent) {}

dial::~dial() {
    if (line_edit && line_edit->dial == this) line_edit->dial = nullptr;
}

void dial::setValue_float(float v) {
    // A NaN would pass both range tests below; it is no value to apply.
    if (std::isnan(v)) return;
    if (last_value && v == *last_value) return;
    if (v < lower || v > upper) return;
    // QDial clamps to its range anyway; clamping first keeps a wide
    // lower .. upper from overflowing the integer.
    const float thousandths = std::clamp(1000.0f * v, static_cast<float>(minimum()), static_cast<float>(maximum()));
    setValue(static_cast<int>(thousandths));
    current_value = v;
    show_text(v);
    if (value_changed_function) value_changed_function(v);
    last_value = v;
}

void dial::show_text(float v) {
    if (!line_edit) return;
    const int decimals = v < 10 ? 2 : (v / 10 < 10 ? 1 : 0);
    line_edit->setText(line_edit->format.arg(QString::number(double(v), 'f', decimals)));
}

void dial::set_line_edit(dial_text* t) {
    line_edit = t;
    t->dial = this;
    // A dial already at its default would skip the repeated value and leave
    // the new field empty; the field shows it all the same.
    if (last_value && *last_value == default_value) show_text(default_value);
    setValue_float(default_value);
}

void dial::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) setValue_float(default_value);
    QDial::mouseReleaseEvent(event);
}

void dial::mouseMoveEvent(QMouseEvent* event) {
    QDial::mouseMoveEvent(event);
}

// The wheel never turns a dial.
void dial::wheelEvent(QWheelEvent*) {}

void dial::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int dx = 0;
    int dy = 0;
    if (paint_function) paint_function(painter, dx, dy);

    const float position = static_cast<float>(value() / 1000.0);
    const float low = static_cast<float>(minimum() / 1000.0);
    const float high = static_cast<float>(maximum() / 1000.0);
    // An empty range has no second frame to go to.
    const int frame = high == low ? 0 : static_cast<int>((position - low) / (high - low) * dial_frames);
    painter.drawImage(QRect(dx, dy, dial_cell.width(), dial_cell.height()), sprite,
                      dial_cell.translated(0, dial_pitch * frame));
    painter.end();

    // A drag moved the knob: apply its value. A value beyond the knob's range,
    // accepted through a wider lower .. upper, stays as it is.
    if (current_value && *current_value >= low && *current_value <= high) setValue_float(position);
}

dial_text::dial_text(double minimum, double maximum, QString format) : QLineEdit(), format(std::move(format)) {
    connect(this, &QLineEdit::textEdited, this, &dial_text::text_changed);
    setValidator(new QDoubleValidator(minimum, maximum, 0, this));
}

dial_text::~dial_text() {
    if (dial && dial->line_edit == this) dial->line_edit = nullptr;
}

void dial_text::text_changed(QString text) {
    apply_text(std::move(text));
}

void dial_text::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) clearFocus();
    QLineEdit::keyReleaseEvent(event);
}

void dial_text::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    apply_text(text());
}

// An edit typed into the focused field waits for the focus to leave.
void dial_text::apply_text(QString text) {
    if (!dial || hasFocus()) return;
    dial->setValue_float(text_value(validator(), std::move(text), dial->default_value));
}

}  // namespace kv
