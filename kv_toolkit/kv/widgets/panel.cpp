/*
 * Both panel constructors end in init, and the layout form first wraps the layout in a new
 * parentless widget. init puts the content into an inner widget named for the plain or topless
 * border. It styles that name with the matching border image and fills the panel with the inner
 * widget through a margin-free layout.
 */
#include "kv/widgets/panel.h"

#include "kv/widgets/gui_resources.h"

#include <QVBoxLayout>

namespace kv {

namespace {
QWidget* holder_of(QLayout* content) {
    auto* w = new QWidget;
    w->setLayout(content);
    return w;
}
}  // namespace

panel::panel(QLayout* content, bool topless, QWidget* parent) : QWidget(parent) {
    init(holder_of(content), topless);
}

panel::panel(QWidget* content, bool topless, QWidget* parent) : QWidget(parent) {
    init(content, topless);
}

void panel::init(QWidget* content, bool topless) {
    kv::init_gui_resources();
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    const QString suffix = topless ? "_topless" : "";
    auto* inner = new QWidget;
    // The object name and the # selector in the sheet share the suffix, so only the inner widget
    // gets the border, not the panel or the content.
    inner->setObjectName("kv--panel" + suffix);
    setStyleSheet(QString("#kv--panel%1 {border-style:solid; border-width:3px; border-image:url(:/gui/panel/"
                          "border%1.png) 3 stretch;}")
                      .arg(suffix));
    auto* inner_layout = new QVBoxLayout(inner);
    inner_layout->setSpacing(0);
    // The 3-pixel insets match the border width; a topless panel has no top inset.
    inner_layout->setContentsMargins(3, topless ? 0 : 3, 3, 3);
    inner_layout->addWidget(content, 1);
    outer->addWidget(inner, 1);
}

}  // namespace kv
