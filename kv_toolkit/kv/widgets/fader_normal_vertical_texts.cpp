/*
 * Stacks an optional label, a fader_normal_vertical and another optional label in one column, each
 * label 20 px high, and sizes the widget to match.
 */
#include "kv/widgets/fader_normal_vertical_texts.h"

#include "kv/widgets/qt_layout.h"

#include <QLabel>

namespace kv {

namespace {

QLabel* add_text(qt::layout* layout, const QString& text) {
    if (text.isEmpty()) return nullptr;
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    layout->add(label, qt::property::row_height = 20);
    return label;
}

}  // namespace

fader_normal_vertical_texts::fader_normal_vertical_texts(double minimum, double maximum, double default_value,
                                                         bool logarithmic, bool center_mark, const QString& top_text,
                                                         const QString& bottom_text)
    : QWidget(), vertical_fader(new fader_normal_vertical(minimum, maximum, default_value, logarithmic, center_mark)) {
    // Both texts give 20 + 230 + 20 = 270; an empty text adds no row and takes its 20 off, so a
    // single text gives 250.
    setFixedSize(22, 270 - (top_text.isEmpty() ? 20 : 0) - (bottom_text.isEmpty() ? 20 : 0));
    auto* layout = new qt::layout(1);
    top_label = add_text(layout, top_text);
    layout->add(vertical_fader);
    bottom_label = add_text(layout, bottom_text);
    setLayout(layout);
}

}  // namespace kv
