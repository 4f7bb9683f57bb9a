#pragma once
// A vertical fader stacked between two labels: 22 wide, 270 high, less 20 for
// each empty text. GUI thread only.

#include "kv/widgets/fader.h"

#include <QWidget>

class QLabel;

namespace kv {

class fader_normal_vertical_texts : public QWidget {
public:
    fader_normal_vertical_texts(double minimum, double maximum, double default_value, bool logarithmic,
                                bool center_mark, const QString& top_text, const QString& bottom_text);

    // Owned through the layout; a label is null when its text is empty.
    fader_normal_vertical* vertical_fader;
    QLabel* top_label = nullptr;
    QLabel* bottom_label = nullptr;
};

}  // namespace kv
