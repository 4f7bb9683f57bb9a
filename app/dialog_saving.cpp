/*
 * Builds a fixed-size notice that opens itself: the constructor styles it from the theme, nests a
 * padded layout holding one centred label, and shows it before returning, so the caller only makes
 * it modal and closes it.
 */
#include "dialog_saving.h"

#include "kv/widgets/qt_layout.h"
#include "kv/widgets/theme.h"

#include <QLabel>

#include <array>

dialog_saving::dialog_saving(QWidget* parent) : QDialog(parent) {
    setStyleSheet(kv::theme::sheet("background-color:@window;color:@text;border-color:@border;font-size:12px;"));
    resize(285, 70);
    setMinimumSize(285, 70);
    setMaximumSize(285, 70);

    auto* outer = new kv::qt::layout(this, 1);
    auto* inner = new kv::qt::layout(1);
    outer->add(inner, kv::qt::property::margin = std::array<int, 4>{10, 10, 15, 10});

    // A tool window with a title bar but, through CustomizeWindowHint, without the usual close or
    // other title-bar buttons.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Saving..."));
    auto* label = new QLabel(tr("Saving... please wait..."));
    label->setAlignment(Qt::AlignCenter);
    inner->add(label, kv::qt::property::style_sheet = QString("font-size:14px;"));
    show();
}
