#pragma once
// A radio button in the dark theme: the indicator is one of four images
// (checked or not, enabled or not).

#include <QRadioButton>

namespace kv {

class radio : public QRadioButton {
    Q_OBJECT

public:
    explicit radio(const QString& text, QWidget* parent = nullptr);

    // Pixels between indicator and text.
    int spacing = 4;

private:
    void init();
};

}  // namespace kv
