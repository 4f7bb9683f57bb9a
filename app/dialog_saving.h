#pragma once
// The small "Saving..." notice shown while the graded image is rendered and
// written. The caller makes it modal and closes it.

#include <QDialog>

class dialog_saving : public QDialog {
    Q_OBJECT

public:
    // Builds the notice and shows it.
    explicit dialog_saving(QWidget* parent);
};
