/*
 * Reads a style sheet's declaration list into the empty selector's map and writes it back out.
 * merge joins a widget's sheet with new declarations, and since later names overwrite earlier
 * ones, the last value wins. Example: "color:red;" merged with "color:blue;" becomes
 * "color:blue;".
 */
#include "kv/widgets/qt_stylesheet.h"

#include "kv/misc.h"

#include <QWidget>

namespace kv::qt {

void stylesheet::set(const std::string& text) {
    selectors.clear();
    auto& plain = selectors[std::string()];
    for (const std::string& declaration : kv::split(text, ';')) {
        const std::vector<std::string> pair = kv::split(declaration, ':', 1);
        if (pair.size() != 2 || pair[0].empty() || pair[1].empty()) continue;
        plain[pair[0]] = pair[1];
    }
}

std::string stylesheet::text() const {
    std::string out;
    for (const auto& [selector, declarations] : selectors) {
        if (declarations.empty()) continue;
        if (!selector.empty()) out += selector + "{";
        for (const auto& [name, value] : declarations) out += name + ":" + value + ";";
        if (!selector.empty()) out += "}\n";
    }
    return out;
}

void stylesheet::merge(QWidget* widget, const QString& declarations) {
    stylesheet sheet;
    sheet.set((widget->styleSheet() + declarations).toStdString());
    widget->setStyleSheet(QString::fromStdString(sheet.text()));
}

}  // namespace kv::qt
