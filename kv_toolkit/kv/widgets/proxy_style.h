#pragma once
// The program's style: the platform style with combo boxes that open a list,
// sliders whose groove jumps to a left click, and tooltip delays of our own.

#include <QProxyStyle>

namespace kv {

class proxy_style : public QProxyStyle {
    Q_OBJECT

public:
    // Takes both tooltip delays from the application's current style.
    proxy_style();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* return_data = nullptr) const override;

    int tooltip_wake_up_delay;
    int tooltip_fall_asleep_delay;
};

}  // namespace kv
