/*
 * Answers four style hints itself and passes every other hint to QProxyStyle. The tooltip delays
 * are copied from the application's style at construction, so the object must be created after a
 * style exists. Later changes to the two fields take effect on the next query.
 */
#include "kv/widgets/proxy_style.h"

#include <QApplication>

namespace kv {

proxy_style::proxy_style()
    : tooltip_wake_up_delay(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay)),
      tooltip_fall_asleep_delay(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay)) {}

int proxy_style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* return_data) const {
    switch (hint) {
        case QStyle::SH_ComboBox_Popup:
            return 0;
        case QStyle::SH_Slider_AbsoluteSetButtons:
            return Qt::LeftButton;
        case QStyle::SH_ToolTip_WakeUpDelay:
            return tooltip_wake_up_delay;
        case QStyle::SH_ToolTip_FallAsleepDelay:
            return tooltip_fall_asleep_delay;
        default:
            return QProxyStyle::styleHint(hint, option, widget, return_data);
    }
}

}  // namespace kv
