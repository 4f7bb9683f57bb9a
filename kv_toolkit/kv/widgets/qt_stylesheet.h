#pragma once
// Style-sheet declarations merged by name: each property once, with its last
// value, in name order.

#include <QString>

#include <map>
#include <string>

class QWidget;

namespace kv::qt {

class stylesheet {
public:
    // Reads a declaration list: the declarations between ";" split at their first ":".
    // Declarations without a name or a value are dropped; blanks are kept as written.
    void set(const std::string& text);

    // The declarations, each selector's block in selector order and its
    // declarations in name order.
    std::string text() const;

    // The widget's sheet followed by the declarations, merged, becomes its sheet.
    static void merge(QWidget* widget, const QString& declarations);

    // selector -> (name -> value); only the empty selector is filled by set().
    std::map<std::string, std::map<std::string, std::string>> selectors;
};

}  // namespace kv::qt
