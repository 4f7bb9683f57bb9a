/*
 * checkbox builds its whole look as a style sheet in init. Spacing, text colour and margins come
 * first, then one indicator block chosen by which image paths are given and by the fill colour.
 * checkbox_flat keeps that sheet and paints an indicator image of its own over the base painting,
 * picked by the enabled and checked state.
 */
#include "kv/widgets/checkbox.h"

#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

#include <QPainter>

namespace kv {

checkbox::checkbox(const QString& text, QWidget* parent, bool checked) : QCheckBox(text, parent) {
    // Default look: 4 px spacing, transparent black fill and no image paths, so init picks the
    // toolkit's indicator images.
    init(4, QColor(0, 0, 0, 0), QString(), QString(), theme::text);
    setChecked(checked);
}

void checkbox::init(int spacing, const QColor& fill, const QString& checked_image, const QString& unchecked_image,
                    const QColor& text_color) {
    // The %1 to %4 places take the spacing and the text colour's red, green and blue, in that
    // order; the text colour's alpha is not used.
    QString sheet = theme::sheet("QCheckBox{spacing:%1px;color:rgb(%2,%3,%4);margin: 2px 0px 2px 2px;}@tooltip")
                        .arg(spacing)
                        .arg(text_color.red())
                        .arg(text_color.green())
                        .arg(text_color.blue());
    // Both images given: %2 takes the checked image and %3 the unchecked one. The unchecked
    // indicator is 14 px with a 1 px border and the checked one 10 px with a 3 px white border, so
    // both are 16 px overall.
    if (!checked_image.isEmpty() && !unchecked_image.isEmpty()) {
        sheet += theme::sheet(
                     "QCheckBox::indicator:enabled:unchecked{image:url(%3);border:1px solid "
                     "@border;width:14px;height:14px;}QCheckBox::indicator:enabled:checked{image:url(%2);"
                     "border:3px solid rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:"
                     "unchecked{image:url(%3);border:1px solid "
                     "@border;width:14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(%2);"
                     "border:3px solid rgb(255,255,255);width:10px;height:10px;}")
                     .arg(checked_image)
                     .arg(unchecked_image);
    } else if (!checked_image.isEmpty()) {
        // Only a checked image is given: the unchecked states, enabled and disabled, keep the
        // toolkit's images.
        sheet += QString(
                     "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::"
                     "indicator:enabled:checked{image:url(%2);border:3px solid "
                     "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(:/"
                     "gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(%2);"
                     "border:3px solid rgb(255,255,255);width:10px;height:10px;}")
                     .arg(checked_image);
    } else if (fill == QColor(0, 0, 0, 0)) {
        // Exact comparison with transparent black: any other fill, even another fully transparent
        // colour, takes the coloured-box branch.
        sheet +=
            "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:"
            "enabled:checked{image:url(:/gui/checkbox/"
            "checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url(:/"
            "gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/"
            "disabled_checked.png);}";
    } else {
        // The fill colour paints both states, and only border and size differ, as in the image
        // branch. %2 to %5 take the fill's red, green, blue and alpha.
        sheet += theme::sheet(
                     "QCheckBox::indicator:unchecked{background-color:rgba(%2,%3,%4,%5);border:1px solid "
                     "@border;width:14px;height:14px;}QCheckBox::indicator:checked{background-color:rgba(%2,"
                     "%3,%4,%5);border:3px solid rgb(255,255,255);width:10px;height:10px;}")
                     .arg(fill.red())
                     .arg(fill.green())
                     .arg(fill.blue())
                     .arg(fill.alpha());
    }
    kv::init_gui_resources();
    // The sheet is applied once, after all parts are joined.
    setStyleSheet(sheet);
}

checkbox_flat::checkbox_flat(const QString& text, const QString& checked, const QString& unchecked,
                             const QString& disabled, QWidget* parent, bool is_checked)
    : checkbox(text, parent, is_checked) {
    // Runs before the QImage loads from the three paths below.
    kv::init_gui_resources();
    checked_image = QImage(checked);
    unchecked_image = QImage(unchecked);
    disabled_image = QImage(disabled);
}

void checkbox_flat::paintEvent(QPaintEvent* event) {
    checkbox::paintEvent(event);
    // With no checked image loaded, only the base checkbox is painted.
    if (checked_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Disabled wins over checked: a disabled checked box shows disabled_image.
    const QImage& image = !isEnabled() ? disabled_image : isChecked() ? checked_image : unchecked_image;
    // The width follows the checked image's aspect at a height of 14 px and is used for whichever
    // image is drawn; e.g. a 28x20 image gives aspect 1.4 and a 19x14 rectangle.
    const double aspect = double(checked_image.width()) / checked_image.height();
    int w = int(14 * aspect), h = 14;
    // A very wide image is capped at 9999 px, and its height is scaled down to keep the aspect.
    if (14 * aspect > 9999) {
        w = 9999;
        h = int(9999 / aspect);
    }
    // Drawn at the left edge and centred vertically; the image is scaled into w by h.
    painter.drawImage(QRect(0, height() / 2 - h / 2, w, h), image);
}

}  // namespace kv
