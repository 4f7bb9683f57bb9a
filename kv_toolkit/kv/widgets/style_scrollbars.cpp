/*
 * Gives both scroll bars of a scroll area a Fusion style owned by the area, then a dark sheet: the
 * track takes the theme's window colour, the handle is a black rounded bar 11 pixels across and at
 * least 20 long, and the arrow buttons shrink to nothing.
 */
#include "kv/widgets/style_scrollbars.h"

#include "kv/widgets/theme.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

namespace kv {

void style_scrollbars(QAbstractScrollArea* widget) {
    // If Fusion cannot be created, the bars keep the platform style and only the sheets below
    // apply.
    QStyle* style = QStyleFactory::create(QStringLiteral("fusion"));
    if (style) {
        // Parenting the style to the area deletes it with the area; both bars share this one
        // object.
        style->setParent(widget);
        widget->verticalScrollBar()->setStyle(style);
        widget->horizontalScrollBar()->setStyle(style);
    }
    widget->verticalScrollBar()->setStyleSheet(theme::sheet(
        "QScrollBar:vertical {    border: none;    background-color:@window;    width:11px;        margin: 0px "
        "0px 0px 0px;}QScrollBar::handle:vertical {    border: 1px solid black;    border-radius: 5px;    "
        "background: rgb(0,0,0);    min-height: 20px;}QScrollBar::add-line:vertical {    background: black;    "
        "height: 0px;    subcontrol-position: bottom;    subcontrol-origin: margin;}QScrollBar::sub-line:vertical "
        "{    background: black;    height: 0px;    subcontrol-position: top;    subcontrol-origin: margin;}"));
    widget->horizontalScrollBar()->setStyleSheet(theme::sheet(
        "QScrollBar:horizontal {    border: none;    background-color:@window;    height:11px;        margin: "
        "0px 0px 0px 0px;}QScrollBar::handle:horizontal {    border: 1px solid black;    border-radius: 5px;    "
        "background: rgb(0,0,0);    min-width: 20px;}QScrollBar::add-line:horizontal {    background: black;    "
        "width: 0px;    subcontrol-position: left;    subcontrol-origin: margin;}QScrollBar::sub-line:horizontal {  "
        "  background: black;    width: 0px;    subcontrol-position: right;    subcontrol-origin: margin;}"));
}

}  // namespace kv
