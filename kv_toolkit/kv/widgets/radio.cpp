/*
 * Builds the radio button and gives it a themed sheet that draws the indicator from one of four
 * images by checked and enabled state.
 */
#include "kv/widgets/radio.h"

#include "kv/widgets/theme.h"

namespace kv {

radio::radio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    init();
}

// spacing is read only here in the constructor, so changing it later leaves the sheet as it was.
// theme::sheet receives the text before %1 is filled.
void radio::init() {
    setStyleSheet(theme::sheet("QRadioButton{spacing:%1px;}"
                               "QRadioButton::indicator:enabled:unchecked{image:url(:/gui/radio/unchecked.png);}"
                               "QRadioButton::indicator:enabled:checked{image:url(:/gui/radio/checked.png);}"
                               "QRadioButton::indicator:!enabled:unchecked{image:url(:/gui/radio/"
                               "disabled_unchecked.png);}"
                               "QRadioButton::indicator:!enabled:checked{image:url(:/gui/radio/disabled_checked.png);}"
                               "@tooltip")
                      .arg(spacing));
}

}  // namespace kv
