/*
 * Expands style-sheet templates: sheet() copies the text between "@" markers and replaces each
 * marker's name with what value_of() gives, either a colour or a shared rule that is itself
 * expanded by calling sheet() again. tooltip() expands the tooltip rule once and hands out the
 * same string after that.
 */
#include "kv/widgets/theme.h"

#include <string>

namespace kv::theme {

namespace {

const char* const tooltip_template =
    "QToolTip{border:1px solid @border;background-image:none;background-color:@window;}";

const char* const list_scroll_bar_template =
    "QScrollBar:vertical{border: none; background-color:@window; width:11px; margin: 0px 0px 0px 0px; "
    "}QScrollBar::handle:vertical{border: 1px solid black; border-radius: 5px; background: rgb(0,0,0); min-height: "
    "20px;}QScrollBar::add-line:vertical{background: black; height: 0px; subcontrol-position: bottom; "
    "subcontrol-origin: margin;}QScrollBar::sub-line:vertical{background: black; height: 0px; subcontrol-position: "
    "top; subcontrol-origin: margin;}";

const char* const dialog_buttons_template =
    "QAbstractButton{padding-left:0.5em; padding-top: 0.5ex; padding-right: 0.5em; padding-bottom: 0.25ex; "
    "border-style:none;border-width:3px;border-image:url(:/gui/button/dark_normal.png) 3 "
    "stretch;}QAbstractButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/"
    "dark_pressed.png) 3 stretch;}QAbstractButton::hover{color:@hover;}QAbstractButton::disabled{color:@disabled;}";

// What a placeholder stands for; a rule is a template itself.
QString value_of(const QString& name) {
    if (name == QLatin1String("text")) return text.css();
    if (name == QLatin1String("window")) return window.css();
    if (name == QLatin1String("field")) return field.css();
    if (name == QLatin1String("border")) return border.css();
    if (name == QLatin1String("highlight")) return highlight.css();
    if (name == QLatin1String("hover")) return QColor(icon_hover).name();
    if (name == QLatin1String("disabled"))
        return QStringLiteral("rgba(%1,%2,%3,50%)").arg(icon_normal.r).arg(icon_normal.g).arg(icon_normal.b);
    if (name == QLatin1String("tooltip")) return sheet(tooltip_template);
    if (name == QLatin1String("list_scroll_bar")) return sheet(list_scroll_bar_template);
    if (name == QLatin1String("dialog_buttons")) return sheet(dialog_buttons_template);
    // Reached for any name not listed, including an empty one when "@" is followed by no
    // lower-case letter; the thrown std::string carries the name.
    throw std::string("kv::theme::sheet: no placeholder @") + name.toStdString();
}

// Only a to z and underscore belong to a name, so "@window;" yields "window" and
// "@list_scroll_bar" keeps its underscores, while a digit, capital, space or ';' ends it.
bool name_char(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

}  // namespace

QString colour::css() const {
    return QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b);
}

QString sheet(const QString& tmpl) {
    QString out;
    // A quarter more than the template, as room for expanded names; the string still grows past it
    // if needed.
    out.reserve(tmpl.size() + tmpl.size() / 4);
    int from = 0;
    // For "a:@text;" the loop copies "a:", reads the name "text" up to the ';', appends
    // rgb(198,213,210) and resumes at the ';'; the tail after the last marker is added after the
    // loop.
    for (int at = tmpl.indexOf(QLatin1Char('@')); at >= 0; at = tmpl.indexOf(QLatin1Char('@'), from)) {
        out += tmpl.midRef(from, at - from);
        int end = at + 1;
        while (end < tmpl.size() && name_char(tmpl[end])) ++end;
        out += value_of(tmpl.mid(at + 1, end - at - 1));
        from = end;
    }
    out += tmpl.midRef(from);
    return out;
}

const QString& tooltip() {
    // A function-local static, expanded on the first call and returned as the same string on every
    // later one.
    static const QString rule = sheet(tooltip_template);
    return rule;
}

}  // namespace kv::theme
