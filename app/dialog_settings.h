#pragma once
// The settings dialog: JPEG quality, LUT author, the fallback profile for
// profiles some formats cannot carry, and the language. Its "Ok" writes the
// fields to the settings; any other way out writes nothing.

#include <QDialog>

class dialog_settings : public QDialog {
    Q_OBJECT

public:
    explicit dialog_settings(QWidget* parent);
};
